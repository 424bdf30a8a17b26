#pragma once

#include <QDialog>

#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;

// What the report is printed with: asked before the print preview, the site and the
// engineer remembered for the next report.
struct ReportChoice {
    QString site;
    QString engineer;
    bool allAddresses = false;
};

// The small dialog before "Raport": site, engineer, and whether every address is listed.
class TFRaport : public QDialog {
    Q_OBJECT

  public:
    TFRaport(const ReportChoice& start, QWidget* parent);

    // Shows the dialog; the choice after "Podgląd", nothing after "Anuluj".
    static std::optional<ReportChoice> Ask(const ReportChoice& start, QWidget* parent);

    ReportChoice Choice() const;

    QLineEdit* SiteEdit;
    QLineEdit* EngineerEdit;
    QCheckBox* AllAddressesBox;
    // Says which field lost which characters; hidden until one did.
    QLabel* Note;

  private:
    // The site and the engineer are kept in the settings file, whose text is Windows-1250:
    // a character outside it is taken out of the field as it comes, and the note says so.
    void KeepWritable(QLineEdit* edit, const QString& field);
    void ShowNote();

    // What each field lost since the dialog opened, in the order the fields lost it.
    std::vector<std::pair<QString, QString>> removed_;
};
