# The transfer engine, and end-to-end runs of kvn80-cli against kvn80-sim.
kvn80_add_test(test_engine test_engine.cpp LIBS kvn80_link kvn80_sim)
kvn80_add_test(test_endtoend test_endtoend.cpp LIBS kvn80_simprocess)
add_dependencies(test_endtoend kvn80-cli kvn80-sim)
kvn80_add_test(test_transfercommand test_transfercommand.cpp LIBS kvn80_link)
