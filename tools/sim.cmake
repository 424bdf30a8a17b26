# The panel simulator: the panel's logic as a library (unit-tested without a terminal)
# and kvn80-sim, which puts it on a pseudo-terminal.
add_library(kvn80_sim STATIC
  ${CMAKE_CURRENT_LIST_DIR}/sim/panelsim.cpp
)
target_include_directories(kvn80_sim PUBLIC ${CMAKE_CURRENT_LIST_DIR}/sim)
target_link_libraries(kvn80_sim PUBLIC kvn80_link kvn80_project Qt6::Core)

add_executable(kvn80-sim ${CMAKE_CURRENT_LIST_DIR}/sim/main.cpp)
target_link_libraries(kvn80-sim PRIVATE kvn80_sim)
set_target_properties(kvn80-sim PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
