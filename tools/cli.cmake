add_executable(kvn80-cli
  cli/main.cpp
  cli/listing.cpp
  cli/panelcommands.cpp
)
target_include_directories(kvn80-cli PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/cli)
target_link_libraries(kvn80-cli PRIVATE kvn80_project kvn80_link)
set_target_properties(kvn80-cli PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
