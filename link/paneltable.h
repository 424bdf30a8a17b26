#pragma once

#include "codec.h"
#include "tabledescription.h"

#include <QByteArray>
#include <QString>

class Project;
class TableStore;

// The panel's side of one of the four tables, in one record: its commands, the transfer
// modes of its window's buttons, and how its rows become request data and replies become
// rows again. The engine, the simulator, the fuzzer and the tests dispatch through it.
struct PanelTable {
    const TableDescription* table; // the project's side of the same table
    quint8 setCommand;             // PanelCommand of a send
    quint8 getCommand;             // PanelCommand of a read
    // The transfer modes (TransferModes) of the window's four buttons.
    int getAllMode;
    int sendAllMode;
    int getSelectedMode;
    int sendSelectedMode;
    // Request data of the set command for the store's current row.
    QByteArray (*encode)(const TableStore& store);
    // Request data of the read command for an item number; empty for a number the table
    // does not have.
    QByteArray (*request)(int number);
    // The item number a read request names (its data, as request() makes it).
    int (*requestedItem)(QByteArrayView requestData);
    // Writes a read reply into the row it names; whether a row was written.
    bool (*decode)(Project& project, QByteArrayView replyData, RowSearch search);
    // The transfer window's status line for one item of a send or a read.
    QString (*caption)(bool send, int number);

    TableId id() const { return table->id; }
};

const PanelTable& PanelTableOf(TableId table);

// The table whose set or read command this is; nullptr for the other commands.
const PanelTable* PanelTableForCommand(quint8 command);

// The table a transfer mode works on item by item, and whether it works on the selected
// rows only; nullptr for the modes of the global settings.
const PanelTable* PanelTableForMode(int mode, bool* selected = nullptr);
