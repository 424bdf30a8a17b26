#pragma once

// A panel for the engine tests without a line: a PanelPort wired straight to the panel
// simulator, whose replies can be spoiled on purpose.
//
//   FaultyPanel panel;
//   panel.SetFaults(FaultKind::WrongEcho, 1); // the first reply has the wrong data
//   FakePort port;
//   port.AttachPanel(panel);
//   TransferEngine engine(session, port, nullptr, true);

#include "panelport.h"
#include "panelsim.h"

#include <QList>

#include <deque>
#include <functional>

// The simulated panel with a fault policy in front of its replies (as kvn80-sim --fault
// does on a terminal).
class FaultyPanel {
  public:
    explicit FaultyPanel(FaultKind kind = FaultKind::None, int count = 0, int after = 0);

    // count 0 spoils every reply from the first spoiled one on; after: good replies first.
    void SetFaults(FaultKind kind, int count = 0, int after = 0);
    // What the panel does with a request frame: a reply (perhaps spoiled), nothing, or
    // hanging up.
    FaultAction Respond(const QByteArray& request);
    // The reply a sound panel gives; empty when it gives none.
    QByteArray GoodAnswer(const QByteArray& request) { return simulator.Answer(request); }
    Project& project() { return simulator.project(); }

    PanelSimulator simulator;

  private:
    FaultPolicy policy_;
};

// A port whose far end is a responder instead of a line. Replies go into the input queue
// as soon as the request is written, unless held; the engine is told of them like of
// real bytes.
class FakePort : public PanelPort {
  public:
    // Answers each request; an empty reply is no reply.
    std::function<QByteArray(const QByteArray&)> responder;
    bool opens = true;
    bool connected = false;
    bool hold = false;
    QList<QByteArray> written;
    QByteArray held;
    std::deque<char> input;

    // The panel answers every request; its hanging up takes the line away.
    void AttachPanel(FaultyPanel& panel);

    void OpenConnection(const QString&) override;
    void CloseConnection() override;
    bool Connected() const override { return connected; }
    void WriteComm(const QByteArray& bytes) override;
    int ReadComm(char* buffer, int count) override;

    // Bytes arrive from the line (the engine hears of them at once).
    void Deliver(const QByteArray& bytes);
    // The held replies arrive.
    void Release();
};
