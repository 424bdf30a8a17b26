#pragma once

#include <QObject>
#include <QString>

#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QWidget;

// Line edits whose texts the settings file keeps (the report's site and engineer): that
// file's text is Windows-1250, so a character outside it is taken out of the field as it
// comes, and the note (hidden until then) says which field lost which characters; the
// dialog grows to show it.
class WritableFields : public QObject {
  public:
    WritableFields(QLabel* note, QWidget* dialog);

    // Filters `edit` from now on, and its text as it is; `field` names it in the note.
    void Keep(QLineEdit* edit, const QString& field);

  private:
    void ShowNote();

    QLabel* note_;
    QWidget* dialog_;
    // What each field lost since the dialog opened, in the order the fields lost it.
    std::vector<std::pair<QString, QString>> removed_;
};
