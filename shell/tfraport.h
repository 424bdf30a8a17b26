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
    bool walkTest = false;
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
    QCheckBox* WalkTestBox;
    // Says which field lost which characters; hidden until one did.
    QLabel* Note;
};
