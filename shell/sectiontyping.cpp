#include "sectiontyping.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

class SectionTyping : public QObject {
  public:
    explicit SectionTyping(QDateTimeEdit* picker) : QObject(picker), picker_(picker) {
        picker->installEventFilter(this);
        if (QLineEdit* edit = picker->findChild<QLineEdit*>()) {
            edit->installEventFilter(this);
        }
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::MouseButtonPress:
            startsLeft_ = true;
            break;
        case QEvent::KeyPress:
            if (watched == picker_) {
                return KeyPressed(*static_cast<QKeyEvent*>(event));
            }
            break;
        default:
            break;
        }
        return false;
    }

  private:
    // True when the key is consumed.
    bool KeyPressed(const QKeyEvent& key) {
        const int typedInto = digitSection_;
        digitSection_ = -1;
        if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
            return false;
        }
        switch (key.key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            startsLeft_ = false;
            return false;
        default:
            break;
        }
        if (key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9) {
            if (startsLeft_) {
                startsLeft_ = false;
                // The whole first section selected: the digit replaces it.
                picker_->setSelectedSection(picker_->sectionAt(0));
            }
            digitSection_ = picker_->currentSectionIndex();
            return false;
        }
        // The picker moved on by itself when the last digit filled its section: the
        // separator typed after it stands for that same step, not for one more.
        const QString text = key.text();
        const bool separator =
            text.size() == 1 && !text.at(0).isLetterOrNumber() && text.at(0) != QLatin1Char(' ');
        return separator && typedInto >= 0 && picker_->currentSectionIndex() != typedInto;
    }

    QDateTimeEdit* picker_;
    bool startsLeft_ = true;
    int digitSection_ = -1; // the section the last key typed a digit into, -1 after any other
};

} // namespace

void TypeFromTheLeft(QDateTimeEdit* picker) {
    new SectionTyping(picker);
}
