# The options, password and project dialogs of the shell, driven through their buttons.
kvn80_add_test(test_projectcommands test_projectcommands.cpp LIBS kvn80_shell)
# The main window and the transfer window on real widgets; transfers against kvn80-sim.
kvn80_add_test(test_mainwindow test_mainwindow.cpp LIBS kvn80_shell)
kvn80_add_test(test_transferwindow test_transferwindow.cpp LIBS kvn80_shell kvn80_simprocess)
kvn80_add_test(test_startup test_startup.cpp LIBS kvn80_shell)
kvn80_add_test(test_application test_application.cpp LIBS kvn80_app)
