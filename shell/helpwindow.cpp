/*
 * Holds the program's help: a non-modal dialog that shows HTML read from the resources in a text
 * browser with a single close button. ShowAt scrolls it to an anchor or to the top and brings the
 * window to the front, so the same window can be shown again and again.
 */
#include "helpwindow.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("KVN80 v 4 - pomoc"));
    setModal(false);
    text_ = new QTextBrowser(this);
    text_->setAccessibleName(QStringLiteral("Pomoc"));
    // Clicking a link does not make the browser navigate away from the help text.
    text_->setOpenLinks(false);
    text_->setHtml(Html());
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close =
        buttons->addButton(QStringLiteral("Zamknij"), QDialogButtonBox::RejectRole);
    close->setAutoDefault(true);
    // As the only button, "Zamknij" is the default, so Enter closes the help. The RejectRole ties
    // it to reject(), which Escape also calls.
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addWidget(text_);
    column->addWidget(buttons);
    resize(640, 560);
}

QString HelpWindow::Html() {
    QFile file(QStringLiteral(":/help/pomoc.html"));
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing or unreadable resource yields an empty string, and the window then shows no
        // text.
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

void HelpWindow::ShowAt(const QString& anchor) {
    if (anchor.isEmpty()) {
        // Moving the cursor to the start and making it visible scrolls back to the top, even when
        // the window was left scrolled down.
        text_->moveCursor(QTextCursor::Start);
        text_->ensureCursorVisible();
    } else {
        text_->scrollToAnchor(anchor);
    }
    show();
    // raise and activateWindow bring an already open, possibly hidden-behind window to the front,
    // not only a newly shown one.
    raise();
    activateWindow();
    // The text takes the keys: arrows and Page Up/Down scroll, Tab reaches "Zamknij".
    text_->setFocus();
}
