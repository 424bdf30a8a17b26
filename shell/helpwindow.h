#pragma once

#include <QDialog>

class QTextBrowser;

// The program's short help, in Polish, from its resources: the tables and the column
// abbreviations, the order of a commissioning, a USB-serial adapter on Linux, the keys.
// One window for the whole run; it does not block the main window.
class HelpWindow : public QDialog {
    Q_OBJECT

  public:
    // Parts of the help a command can open it at.
    static constexpr const char* kKeys = "klawisze";

    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the window in front, scrolled to `anchor` (the start when empty).
    void ShowAt(const QString& anchor = {});
    QTextBrowser* Text() const { return text_; }

    // The help's text as the resources hold it (HTML).
    static QString Html();

  private:
    QTextBrowser* text_;
};
