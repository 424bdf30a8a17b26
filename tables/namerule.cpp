/*
 * Shows a name editor's rule and a full name on the status line by sending status-tip events up
 * from the editor. WatchNameEditor attaches a watcher whose parent is the line edit, so the
 * watcher is deleted along with it. The watcher observes the edit's events and never consumes any.
 */
#include "namerule.h"

#include "tabledescription.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStatusTipEvent>

void ShowStatusText(QObject* at, const QString& text) {
    QStatusTipEvent tip(text);
    QCoreApplication::sendEvent(at, &tip);
}

namespace {

class NameEditorWatcher : public QObject {
  public:
    NameEditorWatcher(QLineEdit* edit, int maxLength)
        : QObject(edit), edit_(edit), maxLength_(maxLength) {
        edit->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::FocusIn:
            // The rule appears when the editor shows or takes focus, and is cleared when it hides.
            ShowStatusText(edit_, NameRuleText());
            break;
        case QEvent::Hide:
            ShowStatusText(edit_, QString());
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // Only printable text without Ctrl or Alt counts as typed, so Backspace and Ctrl+C
            // never report the name as full.
            const bool typed = !text.isEmpty() && text.at(0).unicode() >= 0x20 &&
                               !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            // A selection would be replaced by the key, so it cannot overflow. Example: with
            // maxLength 8, eight characters and no selection, the next typed character is
            // reported.
            if (typed && !edit_->hasSelectedText() && edit_->text().size() >= maxLength_) {
                ShowStatusText(edit_, NameFullText(maxLength_));
            }
            break;
        }
        default:
            break;
        }
        // Returning false lets every event reach the editor.
        return false;
    }

  private:
    QLineEdit* edit_;
    int maxLength_;
};

} // namespace

void WatchNameEditor(QLineEdit* edit, int maxLength) {
    new NameEditorWatcher(edit, maxLength);
}
