# The table windows, with real widgets on the offscreen platform.
kvn80_add_test(test_tablewindow test_tablewindow.cpp LIBS kvn80_tables)
kvn80_add_test(test_muweditors test_muweditors.cpp LIBS kvn80_tables)
kvn80_add_test(test_bulkeditdialogs test_bulkeditdialogs.cpp LIBS kvn80_tables)
kvn80_add_test(test_muwwindow test_muwwindow.cpp LIBS kvn80_tables)
