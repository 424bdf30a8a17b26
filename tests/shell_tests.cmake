# The options, password and project dialogs of the shell, driven through their buttons.
kvn80_add_test(test_projectcommands test_projectcommands.cpp LIBS kvn80_shell)
