#pragma once

// The windows around the core, for tests: records every error dialog and question the
// core asks for, answers the questions as told, and runs the transfer as told.
//
//   Session s;
//   FakeUi ui(s);                 // s.ui points at it while it lives
//   ui.answer = false;            // "NIE" to every question
//   ui.runTransfer = [&] { ... }; // what the modal transfer window would do

#include "session.h"

#include <QList>
#include <QStringList>

#include <functional>

class FakeUi : public SessionUi {
  public:
    explicit FakeUi(Session& session) : session_(session) { session.ui = this; }
    ~FakeUi() override {
        if (session_.ui == this) {
            session_.ui = nullptr;
        }
    }

    void ShowErrorDialog() override {
        errors << session_.ErrorKind;
        errorDetails << session_.ErrorDetail;
    }
    bool ConfirmTransfer() override {
        questions << session_.QuestionKind;
        if (onQuestion) {
            onQuestion();
        }
        // As the real question: kind 0 answers yes without asking.
        return session_.QuestionKind == 0 || answer;
    }
    void RunTransfer() override {
        ++transfers;
        modeSeen = session_.TransferMode;
        hooksDuringTransfer = session_.project.EditHooksEnabled;
        errorKindAtStart = session_.ErrorKind;
        if (runTransfer) {
            runTransfer();
        }
    }

    bool OfferSendRest(int from, int items, const QString& caption) override {
        offers << QStringLiteral("%1/%2 %3").arg(from).arg(items).arg(caption);
        return !offerAnswers.isEmpty() && offerAnswers.takeFirst();
    }
    bool ConfirmSendWithFindings(const PlanCheck& findings,
                                 const std::vector<int>& modes) override {
        findingsAsked << findings.CountsText();
        findingModes = modes;
        return sendWithFindings;
    }

    QList<int> errors;        // ErrorKind at each error dialog
    QStringList errorDetails; // ErrorDetail at each error dialog
    QList<int> questions;     // QuestionKind at each question
    bool answer = true;
    std::function<void()> onQuestion; // runs while a question is open

    QStringList offers;       // "from/items caption" of each offer to send the rest
    QList<bool> offerAnswers; // the answers to them, in turn; none left: "Nie wysyłaj"

    int transfers = 0;
    int modeSeen = -1;               // TransferMode at the last transfer
    bool hooksDuringTransfer = true; // EditHooksEnabled at the last transfer
    int errorKindAtStart = -1;       // ErrorKind at the last transfer
    std::function<void()> runTransfer;

    QStringList findingsAsked;     // the counts of the findings at each send asked about
    std::vector<int> findingModes; // the modes of the last send asked about
    bool sendWithFindings = true;  // the answer to it

  private:
    Session& session_;
};
