#pragma once

#include <QByteArray>

#include <optional>

// The panel's frames: ":" "05" command data checksum ";", every byte as two upper-case
// hex digits. One request is outstanding at a time; the reply carries the same command.

namespace PanelCommand {
enum : quint8 {
    SetSubPanel = 1,
    GetSubPanel = 2,
    SetAddress = 3,
    GetAddress = 4,
    SetZone = 5,
    GetZone = 6,
    SetDevice = 7,
    GetDevice = 8,
    SetLimit = 9,
    GetLimit = 10,
    SetPassword = 11,
    SetTime = 13,
    GetTime = 14,
    SetDate = 15,
    GetDate = 16,
    SetStaff = 32,
    GetStaff = 33,
};
} // namespace PanelCommand

constexpr quint8 kFrameHeader = 0x05;
constexpr int kCommandCount = 34; // codes 0 to 33

// Data lengths in bytes; 0 for a code without a command (and for any code above 33).
int RequestLength(int command);
int ReplyLength(int command);

// Whether a command sets something in the panel (its reply is an echo).
bool IsSetCommand(int command);
// Whether a command reads something from the panel (its reply is a record).
bool IsReadCommand(int command);

// The byte as two upper-case hex digits, high nibble first.
QByteArray HexByte(quint8 value);

// The byte of two hex digits "0"-"9", "A"-"F"; nothing for any other character.
std::optional<quint8> HexPairValue(char first, char second);

// CRC-16/ARC (poly 0x8005 reflected as 0xA001, init 0, no final xor, reflected in and out);
// "123456789" gives 0xBB3D.
quint16 FrameCrc(QByteArrayView bytes);

// ":05" + command + data + checksum + ";" for a data text of hex digits used as given.
QByteArray BuildFrame(quint8 command, QByteArrayView dataHex);

// A request frame: only the first 2 x RequestLength(command) characters of requestData.
QByteArray BuildRequestFrame(quint8 command, QByteArrayView requestData);

// Reply assembly, one byte at a time: ":" restarts the buffer, any other byte is appended,
// and ";" completes the frame. Returns true when the byte completed a frame.
bool AssembleReplyByte(QByteArray& rxBuffer, char byte);

struct ParsedReply {
    quint8 replyCommand = 0;
    QByteArray replyData; // 2 x ReplyLength(replyCommand) hex digits as received
    bool crcOk = false;
};

// Takes a complete frame from ":" to ";". A frame too short for its command, or with a
// character that is not an upper-case hex digit where a digit belongs, has crcOk clear;
// the parser never reads past the frame's end.
ParsedReply ParseReplyFrame(QByteArrayView frame);

// Whether a reply confirms its request: the command must be the same; a set command's
// echo must equal the request data character for character (SetTime: all but the sixth).
bool ReplyMatches(quint8 command, QByteArrayView requestData, quint8 replyCommand,
                  QByteArrayView replyData);
