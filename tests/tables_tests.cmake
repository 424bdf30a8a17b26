# The table windows, with real widgets on the offscreen platform.
kvn80_add_test(test_tablewindow test_tablewindow.cpp LIBS kvn80_tables)
kvn80_add_test(test_muweditors test_muweditors.cpp LIBS kvn80_tables)
kvn80_add_test(test_bulkeditdialogs test_bulkeditdialogs.cpp LIBS kvn80_tables)
kvn80_add_test(test_muwwindow test_muwwindow.cpp LIBS kvn80_tables)
kvn80_add_test(test_addresseszones test_addresseszones.cpp LIBS kvn80_tables)
kvn80_add_test(test_tabletransfers test_tabletransfers.cpp LIBS kvn80_tables kvn80_simprocess)
# Not a test: shows the windows on a sample project, by hand or for screenshots.
add_executable(preview_tables preview_tables.cpp)
target_link_libraries(preview_tables PRIVATE kvn80_tables)
