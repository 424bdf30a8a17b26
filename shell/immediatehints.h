#pragma once

#include <QObject>

class QWidget;

// Shows a control's hint (its tool tip) the moment the mouse moves over it, at the
// mouse position, instead of after the usual delay; while hints are off, no tool tip of
// a watched control shows at all.
class ImmediateHints : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    void Watch(QWidget* control);
    void SetEnabled(bool on) { enabled_ = on; }
    bool Enabled() const { return enabled_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool enabled_ = true;
};
