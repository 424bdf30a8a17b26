add_executable(bench_link bench_link.cpp)
target_link_libraries(bench_link PRIVATE kvn80_link)
add_dependencies(bench_link kvn80-cli kvn80-sim)
target_compile_definitions(bench_link PRIVATE KVN80_TOOLS_DIR="${CMAKE_BINARY_DIR}/tools")
