#pragma once

#include <QApplication>
#include <QStringList>

#include <optional>

// The program's application object. An exception that escapes an event handler is shown
// in an error box and the event loop goes on, so one failed action does not end the
// program with unsaved work in it.
class Kvn80Application : public QApplication {
    Q_OBJECT

  public:
    Kvn80Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

  private:
    void ShowException(const QString& message);

    bool showing_ = false;
};

// Polish for Qt's own dialogs and buttons, and Polish dates.
void InstallPolish(QApplication& app);

// The program's own command line, Qt's options already taken out: "--help", or
// "[--trace FILE] [PROJECT.prc]". "--trace FILE" sends the trace of the serial link to
// FILE; PROJECT.prc, as an absolute path, goes to projectFile (empty when none is given)
// for the start-up to open in place of the chooser. Returns the exit status when the
// program is to end at once (help given, wrong usage, FILE not writable), with its message
// written to the standard output or error; nothing when it goes on.
std::optional<int> HandleArguments(const QStringList& args, QString* projectFile = nullptr);
