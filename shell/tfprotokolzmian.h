#pragma once

#include "journal.h"

#include <QDialog>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// What the modification record is printed with: the baseline it measures the change from,
// the site and engineer, the seed the sample of unaffected addresses is drawn with, and
// whether the walk-test sheet goes with it.
struct ChangeRecordChoice {
    ProjectSource baseline;
    QString site;
    QString engineer;
    quint32 seed = 0;
    bool walkTest = false;
};

// The dialog before "Protokół zmian": the baseline (the hand-over mark of the project's
// journal, an entry of the journal, or another project file), then site, engineer, seed and
// the walk-test sheet. The journal's choices are offered only when the journal beside the
// project holds them.
class TFProtokolZmian : public QDialog {
    Q_OBJECT

  public:
    // projectFile: the open project's file, whose journal is read (empty: none). start: the
    // choice offered; its baseline is taken where the dialog offers it.
    TFProtokolZmian(const QString& projectFile, const ChangeRecordChoice& start,
                    QFileDialog& fileDialog, QWidget* parent);

    // Shows the dialog; the choice after "Podgląd", nothing after "Anuluj".
    static std::optional<ChangeRecordChoice> Ask(const QString& projectFile,
                                                 const ChangeRecordChoice& start,
                                                 QFileDialog& fileDialog, QWidget* parent);

    ChangeRecordChoice Choice() const;

    QRadioButton* HandOverRadio;
    QRadioButton* EntryRadio;
    QComboBox* EntryList; // entries that keep a project, newest first; data: the number
    QRadioButton* FileRadio;
    QLineEdit* FileEdit;
    QPushButton* ChooseFileButton;
    QLineEdit* SiteEdit;
    QLineEdit* EngineerEdit;
    QSpinBox* SeedBox;
    QCheckBox* WalkTestBox;

    // The seed a new record starts with: six digits, so that it is easy to copy.
    static quint32 NewSeed();

  private:
    void ChooseFile();
    void Accept();

    QString projectFile_;
    QFileDialog& fileDialog_;
    QButtonGroup* sources_;
};
