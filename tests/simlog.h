#pragma once

// What the panel simulator was sent, for tests that check which frames a command sent:
// the request frames in its log (kvn80-sim --log), and the frame a full send makes for a
// row, to compare them with.

#include "frame.h"
#include "model.h"
#include "paneltable.h"
#include "testfiles.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The request frames the simulator's log shows it received, from byte `from` on.
inline QList<QByteArray> Requests(const QString& logPath, qsizetype from = 0) {
    QList<QByteArray> frames;
    for (const QByteArray& line : ReadFile(logPath).mid(from).split('\n')) {
        const qsizetype rx = line.indexOf(" RX ");
        if (rx >= 0) {
            frames << line.mid(rx + 4);
        }
    }
    return frames;
}

// The set request of one row, as a full send makes it.
inline QByteArray RowRequest(Project& project, TableId table, int key) {
    TableStore& store = project.Table(table);
    store.SetFiltered(false);
    if (!store.Locate(key)) {
        return {};
    }
    const PanelTable& panel = PanelTableOf(table);
    return BuildRequestFrame(panel.setCommand, panel.encode(store));
}
