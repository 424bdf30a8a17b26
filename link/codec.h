#pragma once

#include <QByteArray>
#include <QDateTime>

class Project;
class TableStore;
enum class TableId;

// Request data of the set commands, from the project as it stands, and the reply
// decoders of the read commands. Every text here is hex digits, two per byte.

QByteArray EncodeTime(const Project& project);
QByteArray EncodeDate(const Project& project);
QByteArray EncodeLimit(const Project& project, int which); // 0 TAR, 1 TP, 2 TS, 3 TSA
QByteArray EncodeStaff(const Project& project);
QByteArray EncodePassword(const Project& project, int level); // panel level 2, 3 or 4
// The current row of the table.
QByteArray EncodeAddress(const TableStore& tabela);
QByteArray EncodeZone(const TableStore& strefy);
QByteArray EncodeDevice(const TableStore& muw);
QByteArray EncodeSubPanel(const TableStore& cp);
// The encoder of the table's set command, for its current row (PanelTable::encode).
QByteArray EncodeRow(TableId table, const TableStore& store);

// Request data of the read commands that name an item.
QByteArray GetLimitRequest(int which);
QByteArray GetAddressRequest(int nr_adr);
QByteArray GetZoneRequest(int nr_str);
QByteArray GetDeviceRequest(int nr_uw);
QByteArray GetSubPanelRequest(int nr_cp);
// The request of the table's read command for one item number (PanelTable::request).
QByteArray ItemRequest(TableId table, int number);

// Whether a read reply holds only values the project can hold: times and dates that
// exist, item numbers of the table, codes of their fields. A reply that fails this is
// treated as a wrong answer, never decoded.
bool ReplyValueValid(quint8 command, QByteArrayView replyData);

// Item number named by a table reply (nr_adr, nr_str, nr_uw, nr_cp); -1 for others.
int ReplyItemNumber(quint8 command, QByteArrayView replyData);

// Each returns whether it stored the value. The panel's date and time are stored as they
// were at `receivedAt`, the computer's time the reply came in (invalid: now), and run on
// from there.
bool DecodeTime(Project& project, QByteArrayView replyData, const QDateTime& receivedAt = {});
bool DecodeDate(Project& project, QByteArrayView replyData, const QDateTime& receivedAt = {});
bool DecodeLimit(Project& project, QByteArrayView replyData);
bool DecodeStaff(Project& project, QByteArrayView replyData);

// How a table reply finds its row. A read of all items looks through the whole table
// (its filter switched off); a read of selected items looks only through the rows the
// window shows. Either way the reply overwrites the row whose number it carries, so the
// table keeps exactly its fixed rows; a reply whose row is not found changes nothing.
enum class RowSearch { WholeTable, View };

// Each returns whether a row was written.
bool DecodeAddress(Project& project, QByteArrayView replyData, RowSearch search);
bool DecodeZone(Project& project, QByteArrayView replyData, RowSearch search);
bool DecodeDevice(Project& project, QByteArrayView replyData, RowSearch search);
bool DecodeSubPanel(Project& project, QByteArrayView replyData, RowSearch search);

// The decoder of a read command's reply, whatever the command: what a run does with each
// reply once every job was confirmed. Replies to set commands are echoes and store
// nothing. Returns whether something was stored. receivedAt: as for DecodeTime.
bool DecodeReply(Project& project, quint8 command, QByteArrayView replyData, RowSearch search,
                 const QDateTime& receivedAt = {});
