#pragma once

#include "portlist.h"

#include <QWidget>

class PortProbe;
class PortSystem;
class QComboBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTimer;

// The options' choice of the serial port: a box that lists every serial port (USB
// adapters under their stable names, with maker, model, serial number and state; then
// the built-in ports and COM1 to COM8) and takes a typed path; below it what the chosen
// port is and whether it can be used; and "Wykryj centralę", which looks for the panel on
// every free port and chooses the one that answers.
class PortBox : public QWidget {
    Q_OBJECT

  public:
    PortBox(const PortSystem& system, const QString& currentPort, QWidget* parent = nullptr);
    ~PortBox() override;

    // The value for the "Port" option: an adapter by its stable name, else as typed.
    QString ChosenPort() const;

    QComboBox* Combo = nullptr;    // the list, editable
    QPushButton* Detect = nullptr; // "Wykryj centralę"
    QLabel* Info = nullptr;        // what the port in the box is, and its state
    QLabel* ProbeReport = nullptr; // the ports tried by the last search, and why not
    bool Searching() const;

  signals:
    // A search has ended; its report is in ProbeReport.
    void SearchFinished(bool found);

  private:
    void FillList(const QString& text);
    void ShowInfo();
    void StartSearch();
    void SearchDone();

    const PortSystem& system_;
    QStandardItemModel* model_ = nullptr;
    QList<PortEntry> ports_;
    QTimer* infoDelay_ = nullptr;
    PortProbe* probe_ = nullptr;
    QList<PortEntry> searched_;
};
