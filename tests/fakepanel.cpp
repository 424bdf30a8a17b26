/*
 * Connects the panel simulator to a fake port. Each written request goes through the fault policy,
 * and its reply goes into the input queue at once or waits until Release. A hang-up clears
 * connected, so later writes are dropped until the port is opened again.
 */
#include "fakepanel.h"

FaultyPanel::FaultyPanel(FaultKind kind, int count, int after) : policy_(kind, count, after) {}

void FaultyPanel::SetFaults(FaultKind kind, int count, int after) {
    policy_ = FaultPolicy(kind, count, after);
}

FaultAction FaultyPanel::Respond(const QByteArray& request) {
    return policy_.Apply(simulator.Answer(request));
}

void FakePort::AttachPanel(FaultyPanel& panel) {
    // The lambda keeps a reference to panel, so the panel must outlive every write to this port.
    responder = [this, &panel](const QByteArray& request) {
        const FaultAction action = panel.Respond(request);
        if (action.kind == FaultAction::HangUp) {
            connected = false; // nothing goes out or comes in any more
        }
        return action.kind == FaultAction::Send ? action.bytes : QByteArray();
    };
}

void FakePort::OpenConnection(const QString&) {
    // A test sets opens to false to make opening fail.
    connected = opens;
}

void FakePort::CloseConnection() {
    connected = false;
    // Unread bytes are dropped, so a reopened line starts empty.
    input.clear();
}

void FakePort::WriteComm(const QByteArray& bytes) {
    if (!connected) {
        return;
    }
    written << bytes;
    const QByteArray reply = responder ? responder(bytes) : QByteArray();
    if (hold) {
        held += reply;
    } else {
        Deliver(reply);
    }
}

int FakePort::ReadComm(char* buffer, int count) {
    int n = 0;
    while (n < count && !input.empty()) {
        buffer[n++] = input.front();
        input.pop_front();
    }
    return n;
}

void FakePort::Deliver(const QByteArray& bytes) {
    // An empty reply emits no DataAvailable.
    if (bytes.isEmpty()) {
        return;
    }
    input.insert(input.end(), bytes.begin(), bytes.end());
    emit DataAvailable();
}

void FakePort::Release() {
    // held is cleared before delivery, so replies that writes during delivery hold wait for the
    // next Release.
    const QByteArray bytes = held;
    held.clear();
    Deliver(bytes);
}
