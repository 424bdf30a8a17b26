# The serial link over pseudo-terminals, and the panel simulator.

# Starts kvn80-sim for a test; end-to-end tests link it and get the simulator built first.
add_library(kvn80_simprocess STATIC simprocess.cpp)
target_include_directories(kvn80_simprocess PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kvn80_simprocess PUBLIC Qt6::Core)
# Run by hand, without the test environment, a test still finds this build's simulator.
target_compile_definitions(kvn80_simprocess PRIVATE
  KVN80_DEFAULT_BIN_DIR="${CMAKE_BINARY_DIR}/tools")
add_dependencies(kvn80_simprocess kvn80-sim)

kvn80_add_test(test_seriallink test_seriallink.cpp LIBS kvn80_link)
kvn80_add_test(test_sim test_sim.cpp LIBS kvn80_sim kvn80_simprocess)
