#pragma once

class QApplication;

// Loads Qt's own Polish texts (standard buttons, file dialogs, message boxes) from the
// system's Qt translations. Returns false when they are not installed; the program then
// shows Qt's English texts in those places.
bool InstallPolishTranslations(QApplication& app);
