/*
 * Runs one transfer in a modal window. It builds a TransferEngine over the session and its own
 * serial link, is updated by the engine through the TransferDisplay overrides, and stays up until
 * the engine's Finished signal. Run starts the engine before exec, so a run that ends while
 * starting never shows the window. Until finished_ is set, closeEvent and reject refuse to close,
 * and "Anuluj" only forwards to the engine.
 */
#include "tfokienko.h"

#include "dialogstyle.h"
#include "session.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

QProgressBar* Gauge(QWidget* parent, int maximum) {
    auto* gauge = new QProgressBar(parent);
    gauge->setTextVisible(false);
    gauge->setRange(0, maximum);
    gauge->setValue(0);
    return gauge;
}

} // namespace

TFOkienko::TFOkienko(Session& session, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), session_(session) {
    setWindowTitle(QStringLiteral("Oczekiwanie na odpowiedź centrali..."));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(288, 113);
    setCursor(Qt::WaitCursor);

    // The wait gauge runs from 0 to one less than the engine's timeout count; ShowWaitGauge clamps
    // into that range.
    CGauge1 = Gauge(this, TransferEngine::kTimeoutTicks - 1);
    CGauge1->setGeometry(8, 8, 272, 14);
    CGauge1->setAccessibleName(QStringLiteral("Oczekiwanie na odpowiedź"));
    CGauge2 = Gauge(this, 1);
    CGauge2->setGeometry(8, 26, 272, 14);
    CGauge2->setAccessibleName(QStringLiteral("Wykonane polecenia"));
    Panel1 = new QLabel(this);
    Panel1->setGeometry(8, 45, 272, 22);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setAlignment(Qt::AlignCenter);
    // Its name for screen readers is the caption it shows.
    Panel1->setAccessibleDescription(QStringLiteral("Stan przesyłania"));

    SpeedButton1 = DialogStyle::AnswerButton(QStringLiteral("Anuluj"), DialogStyle::kMaroon, this);
    SpeedButton1->setGeometry(94, 76, 100, 28);
    SpeedButton1->setCursor(Qt::ArrowCursor);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFOkienko::SpeedButton1Click);

    // The engine gets this window as its display. link_ is declared before engine_, so it is built
    // first and destroyed after the engine.
    engine_ = std::make_unique<TransferEngine>(session_, link_, this);
    connect(engine_.get(), &TransferEngine::Finished, this, &TFOkienko::EngineFinished);
}

TFOkienko::~TFOkienko() = default;

void TFOkienko::Run() {
    engine_->FormCreate();
    // If the run ended while starting, the window is not shown.
    if (finished_) {
        return;
    }
    exec();
}

void TFOkienko::SetJobGaugeMaximum(int jobs) {
    // A maximum of 0 would turn QProgressBar into a busy indicator, so zero jobs gives a range of
    // 0 to 1.
    CGauge2->setRange(0, qMax(1, jobs));
}

void TFOkienko::ShowJobGauge(int jobsDone) {
    CGauge2->setValue(qMin(jobsDone, CGauge2->maximum()));
}

void TFOkienko::ShowWaitGauge(int ticks) {
    CGauge1->setValue(qBound(0, ticks, CGauge1->maximum()));
}

void TFOkienko::ShowCaption(const QString& caption) {
    Panel1->setText(caption);
}

void TFOkienko::SpeedButton1Click() {
    // The button closes nothing itself; the engine ends the run and signals Finished.
    engine_->SpeedButton1Click();
}

void TFOkienko::EngineFinished(TransferOutcome outcome) {
    // Set first: from here on the frame, Alt+F4 and Escape can close the window too.
    finished_ = true;
    if (outcome == TransferOutcome::Done) {
        // The last job is confirmed: let the full gauge show before the window goes.
        CGauge2->setValue(CGauge2->maximum());
        // The timer is tied to this window, so it does not fire once the window is gone.
        QTimer::singleShot(kClosePauseMs, this, &QDialog::accept);
    } else {
        // Any other outcome closes at once, queued so the accept runs from the event loop after
        // the engine's signal has returned.
        QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
    }
}

void TFOkienko::closeEvent(QCloseEvent* event) {
    // Only the end of the run closes the window, never its frame or Alt+F4.
    if (!finished_) {
        event->ignore();
    }
}

void TFOkienko::reject() {
    // Escape does not close the window either: "Anuluj" interrupts the run.
    if (finished_) {
        QDialog::reject();
    }
}

void TFOkienko::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    DialogStyle::CentreOnScreen(this);
}
