# The transfer engine, and end-to-end runs of kvn80-cli against kvn80-sim.
kvn80_add_test(test_engine test_engine.cpp LIBS kvn80_link kvn80_sim)
