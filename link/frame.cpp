#include "frame.h"

#include <algorithm>
#include <array>

namespace {

// Data bytes of a request and of its reply, indexed by the command code.
constexpr std::array<int, kCommandCount> kRequestLength = {
    0,                                            // 0
    2,                                            // 1 SetSubPanel
    1,                                            // 2 GetSubPanel
    16,                                           // 3 SetAddress
    2,                                            // 4 GetAddress
    14,                                           // 5 SetZone
    1,                                            // 6 GetZone
    25,                                           // 7 SetDevice
    1,                                            // 8 GetDevice
    3,                                            // 9 SetLimit
    1,                                            // 10 GetLimit
    5,                                            // 11 SetPassword
    5,                                            // 12 (never sent)
    3,                                            // 13 SetTime
    0,                                            // 14 GetTime
    3,                                            // 15 SetDate
    0,                                            // 16 GetDate
    0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 17-31
    4,                                            // 32 SetStaff
    0,                                            // 33 GetStaff
};

constexpr std::array<int, kCommandCount> kReplyLength = {
    0,                                            // 0
    2,                                            // 1 SetSubPanel
    2,                                            // 2 GetSubPanel
    16,                                           // 3 SetAddress
    16,                                           // 4 GetAddress
    14,                                           // 5 SetZone
    14,                                           // 6 GetZone
    25,                                           // 7 SetDevice
    25,                                           // 8 GetDevice
    3,                                            // 9 SetLimit
    3,                                            // 10 GetLimit
    5,                                            // 11 SetPassword
    1,                                            // 12 (never sent)
    3,                                            // 13 SetTime
    3,                                            // 14 GetTime
    3,                                            // 15 SetDate
    3,                                            // 16 GetDate
    0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 17-31
    4,                                            // 32 SetStaff
    4,                                            // 33 GetStaff
};

// CRC-16/ARC: width 16, polynomial 0x8005 processed bit-reflected (0xA001), initial value
// 0x0000, input and output reflected, no final xor; check value of "123456789" is 0xBB3D.
constexpr std::array<quint16, 256> MakeCrcTable() {
    std::array<quint16, 256> table{};
    for (int i = 0; i < 256; ++i) {
        quint16 value = quint16(i);
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 1) ? quint16((value >> 1) ^ 0xA001) : quint16(value >> 1);
        }
        table[size_t(i)] = value;
    }
    return table;
}

constexpr std::array<quint16, 256> kCrcTable = MakeCrcTable();

std::optional<int> HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return std::nullopt;
}

// CRC of the header, the command and the bytes of a hex text; nothing when the text is
// not made of whole pairs of upper-case hex digits.
std::optional<quint16> CrcOfHexData(quint8 command, QByteArrayView dataHex) {
    if (dataHex.size() % 2 != 0) {
        return std::nullopt;
    }
    QByteArray bytes;
    bytes.reserve(2 + dataHex.size() / 2);
    bytes.append(char(kFrameHeader));
    bytes.append(char(command));
    for (qsizetype i = 0; i < dataHex.size(); i += 2) {
        const auto value = HexPairValue(dataHex[i], dataHex[i + 1]);
        if (!value) {
            return std::nullopt;
        }
        bytes.append(char(*value));
    }
    return FrameCrc(bytes);
}

} // namespace

int RequestLength(int command) {
    return command >= 0 && command < kCommandCount ? kRequestLength[size_t(command)] : 0;
}

int ReplyLength(int command) {
    return command >= 0 && command < kCommandCount ? kReplyLength[size_t(command)] : 0;
}

bool IsSetCommand(int command) {
    switch (command) {
    case PanelCommand::SetSubPanel:
    case PanelCommand::SetAddress:
    case PanelCommand::SetZone:
    case PanelCommand::SetDevice:
    case PanelCommand::SetLimit:
    case PanelCommand::SetPassword:
    case PanelCommand::SetTime:
    case PanelCommand::SetDate:
    case PanelCommand::SetStaff:
        return true;
    default:
        return false;
    }
}

bool IsReadCommand(int command) {
    switch (command) {
    case PanelCommand::GetSubPanel:
    case PanelCommand::GetAddress:
    case PanelCommand::GetZone:
    case PanelCommand::GetDevice:
    case PanelCommand::GetLimit:
    case PanelCommand::GetTime:
    case PanelCommand::GetDate:
    case PanelCommand::GetStaff:
        return true;
    default:
        return false;
    }
}

QByteArray HexByte(quint8 value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    QByteArray text(2, Qt::Uninitialized);
    text[0] = kDigits[value >> 4];
    text[1] = kDigits[value & 0x0F];
    return text;
}

std::optional<quint8> HexPairValue(char first, char second) {
    const auto high = HexDigitValue(first);
    const auto low = HexDigitValue(second);
    if (!high || !low) {
        return std::nullopt;
    }
    return quint8(*high * 16 + *low);
}

quint16 FrameCrc(QByteArrayView bytes) {
    quint16 value = 0;
    for (const char c : bytes) {
        value = quint16(kCrcTable[(quint8(c) ^ value) & 0xFF] ^ (value >> 8));
    }
    return value;
}

QByteArray BuildFrame(quint8 command, QByteArrayView dataHex) {
    // A frame whose checksum does not describe its data must never reach the line, so a
    // data text that is not whole upper-case hex pairs gives no frame at all.
    const auto crc = CrcOfHexData(command, dataHex);
    if (!crc) {
        return {};
    }
    QByteArray frame;
    frame.reserve(dataHex.size() + 10);
    frame.append(':');
    frame.append(HexByte(kFrameHeader));
    frame.append(HexByte(command));
    frame.append(dataHex.data(), dataHex.size());
    frame.append(HexByte(quint8(*crc >> 8)));
    frame.append(HexByte(quint8(*crc & 0xFF)));
    frame.append(';');
    return frame;
}

QByteArray BuildRequestFrame(quint8 command, QByteArrayView requestData) {
    const qsizetype length = 2 * RequestLength(command);
    if (requestData.size() < length) {
        return {}; // missing data would go out as whatever the panel reads next
    }
    return BuildFrame(command, requestData.first(length));
}

bool AssembleReplyByte(QByteArray& rxBuffer, char byte) {
    if (byte == ':') {
        rxBuffer = QByteArray(1, ':');
        return false;
    }
    rxBuffer.append(byte);
    return byte == ';';
}

ParsedReply ParseReplyFrame(QByteArrayView frame) {
    ParsedReply reply;
    // Positions below count from 0: the command is at 3-4, the data starts at 5.
    if (frame.size() < 5) {
        return reply;
    }
    const auto command = HexPairValue(frame[3], frame[4]);
    if (!command) {
        return reply;
    }
    reply.replyCommand = *command;
    if (*command == 0 || *command >= kCommandCount) {
        return reply; // no request has such a code, so nothing else is taken
    }

    const qsizetype dataLength = 2 * ReplyLength(*command);
    reply.replyData = frame.sliced(5, std::min(dataLength, frame.size() - 5)).toByteArray();
    if (frame.size() < 5 + dataLength + 4) {
        return reply;
    }
    const qsizetype crcAt = 5 + dataLength;
    const auto crcHigh = HexPairValue(frame[crcAt], frame[crcAt + 1]);
    const auto crcLow = HexPairValue(frame[crcAt + 2], frame[crcAt + 3]);
    const auto computed = CrcOfHexData(*command, reply.replyData);
    reply.crcOk = crcHigh && crcLow && computed && *computed == quint16(*crcHigh * 256 + *crcLow);
    return reply;
}

bool ReplyMatches(quint8 command, QByteArrayView requestData, quint8 replyCommand,
                  QByteArrayView replyData) {
    if (replyCommand != command) {
        return false;
    }
    if (command == PanelCommand::SetTime) {
        // The panel may already have moved on by a few seconds when it echoes the time.
        if (replyData.size() < requestData.size()) {
            return false;
        }
        for (qsizetype i = 0; i < requestData.size(); ++i) {
            if (i != 5 && replyData[i] != requestData[i]) {
                return false;
            }
        }
        return true;
    }
    if (IsSetCommand(command)) {
        return replyData == requestData;
    }
    return IsReadCommand(command);
}
