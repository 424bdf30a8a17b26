#pragma once

#include "seriallink.h"
#include "transferengine.h"

#include <QDialog>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class Session;

// The transfer window: one run of the session's TransferMode against the panel on the
// port the "Port" option names. Modal over every other window, it shows how long the
// current request has waited, how many jobs are done and what is being done, and offers
// "Anuluj". Its frame cannot close it: it closes when the run ends.
class TFOkienko : public QDialog, public TransferDisplay {
    Q_OBJECT

  public:
    static constexpr int kClosePauseMs = 200; // the full gauge stays this long after success

    // Builds the job list; nothing is opened or sent yet.
    TFOkienko(Session& session, QWidget* owner);
    ~TFOkienko() override;

    // Opens the port, sends the first job and shows the window modally until the run ends.
    void Run();

    const TransferEngine& Engine() const { return *engine_; }

    QProgressBar* CGauge1;     // wait of the current attempt, 0 to 300
    QProgressBar* CGauge2;     // jobs done
    QLabel* Panel1;            // the current job's caption
    QPushButton* SpeedButton1; // "Anuluj"

    // TransferDisplay
    void SetJobGaugeMaximum(int jobs) override;
    void ShowJobGauge(int jobsDone) override;
    void ShowWaitGauge(int ticks) override;
    void ShowCaption(const QString& caption) override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;

  private:
    void SpeedButton1Click();
    void EngineFinished(TransferOutcome outcome);

    Session& session_;
    SerialLink link_;
    std::unique_ptr<TransferEngine> engine_;
    bool finished_ = false;
};
