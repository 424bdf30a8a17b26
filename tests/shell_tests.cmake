# The options, password and project dialogs of the shell, driven through their buttons.
kvn80_add_test(test_projectcommands test_projectcommands.cpp LIBS kvn80_shell)
kvn80_add_test(test_passworddialogs test_passworddialogs.cpp LIBS kvn80_shell)
kvn80_add_test(test_settings test_settings.cpp LIBS kvn80_shell)
