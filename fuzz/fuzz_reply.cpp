// Feeds arbitrary bytes from the serial line through reply assembly, parsing, matching,
// value checks and decoding, and checks that what reaches the project is exactly what the
// reply carried. Each completed frame is also tried with its checksum put right, so that
// the decoders are reached without the fuzzer having to find CRC-16 values.

#include "codec.h"
#include "frame.h"
#include "model.h"
#include "paneltable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Aborting makes the fuzzer record the input as a crash, with the message printed on stderr.
void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_reply: %s\n", what);
        std::abort();
    }
}

Project& TheProject() {
    // One project serves all inputs, so rows written by earlier inputs stay when later inputs are
    // decoded.
    static Project* project = new Project; // never destroyed: outlives every input
    return *project;
}

struct Request {
    quint8 command;
    QByteArray data;
};

// Each processed reply is matched against every one of these requests. Their data is in the hex
// text form that reply data is compared with.
const std::vector<Request>& Requests() {
    static const std::vector<Request> requests{
        {PanelCommand::GetTime, ""},
        {PanelCommand::GetAddress, "0007"},
        {PanelCommand::GetDevice, "00"},
        {PanelCommand::SetTime, "0C2238"},
        {PanelCommand::SetStaff, "03061E00"},
        {PanelCommand::SetSubPanel, "0001"},
        {PanelCommand::SetAddress, "000700324144524553204E5220303037"},
        {PanelCommand::SetDevice, "000D38011E03EF00D40000000055525A205759204E52203031"},
        {PanelCommand::SetPassword, "0231313030"},
        {12, "0000000000"},
    };
    return requests;
}

// True only for text of even length in which every pair is accepted by HexPairValue. Empty text is
// true.
bool IsUpperHex(QByteArrayView text) {
    if (text.size() % 2 != 0) {
        return false;
    }
    for (qsizetype i = 0; i < text.size(); i += 2) {
        if (!HexPairValue(text[i], text[i + 1])) {
            return false;
        }
    }
    return true;
}

// Converts hex pairs to bytes, for example "0A1F" to 0x0A 0x1F, and drops a trailing odd
// character. Callers pass text already checked by IsUpperHex, since each pair's value is
// dereferenced.
QByteArray Bytes(QByteArrayView hex) {
    QByteArray bytes;
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        bytes.append(char(*HexPairValue(hex[i], hex[i + 1])));
    }
    return bytes;
}

QByteArray ToHex(const QByteArray& bytes) {
    QByteArray hex;
    for (const char c : bytes) {
        hex.append(HexByte(quint8(c)));
    }
    return hex;
}

// The frame with the checksum its command and data call for, when it has the shape of a
// reply; nothing otherwise.
std::optional<QByteArray> WithRightChecksum(const QByteArray& frame) {
    // A reply frame has three leading characters, two hex characters of command, 2*ReplyLength
    // characters of data and four checksum characters. At least 5 characters are needed to read
    // the command.
    if (frame.size() < 5) {
        return std::nullopt;
    }
    const auto command = HexPairValue(frame[3], frame[4]);
    if (!command || *command == 0 || *command >= kCommandCount) {
        return std::nullopt;
    }
    // For example, ReplyLength 3 gives 6 data characters, so the frame needs 5 + 6 + 4 = 15
    // characters, which the size test writes as 9 + length.
    const qsizetype length = 2 * ReplyLength(*command);
    if (frame.size() < 9 + length || !IsUpperHex(QByteArrayView(frame).sliced(5, length))) {
        return std::nullopt;
    }
    // The checksum covers the header byte, the command byte and the data as binary bytes, not as
    // hex text.
    const QByteArray covered =
        QByteArray(1, char(kFrameHeader)) + char(*command) + Bytes(frame.mid(5, length));
    const quint16 crc = FrameCrc(covered);
    QByteArray fixed = frame;
    // The new checksum replaces the four characters after the data, high byte first, and
    // everything else in the frame is kept.
    fixed.replace(5 + length, 4, HexByte(quint8(crc >> 8)) + HexByte(quint8(crc & 0xFF)));
    return fixed;
}

// The table still holds exactly its fixed rows, each key once, and its filtered view
// holds each row at most once.
void CheckFixedRows(const TableStore& store, const TableDescription& table) {
    std::vector<bool> seen(size_t(table.rows), false);
    int rows = 0;
    store.ForEachRowInOrder([&](const Row& row) {
        // Keys must run from firstKey to firstKey + rows - 1. index is the key minus firstKey, so
        // a key outside that range, or one seen twice, fails.
        const int index = row[size_t(table.KeyField())].number - table.firstKey;
        Check(index >= 0 && index < table.rows && !seen[size_t(index)],
              "a key is missing or repeated");
        seen[size_t(index)] = true;
        ++rows;
    });
    Check(rows == table.rows, "a table lost or gained rows");
    // A rowId in the view must lie below twice the row count, and no rowId may appear more than
    // once.
    std::vector<bool> inView(size_t(table.rows) * 2, false);
    for (const auto& mark : store.ViewBookmarks()) {
        Check(mark.rowId >= 0 && size_t(mark.rowId) < inView.size() && !inView[size_t(mark.rowId)],
              "a row appears twice in the view");
        inView[size_t(mark.rowId)] = true;
    }
}

// What encoding the stored row gives back for a reply that was decoded into it: the
// reply with the bits and bytes the project does not keep put as the project keeps them.
QByteArray ExpectedEcho(quint8 command, const QByteArray& reply) {
    QByteArray b = reply;
    // Bytes below 0x20 in the 12-byte field starting at first are set to a space (0x20), as the
    // project stores them.
    auto blankControls = [&](int first) {
        for (int i = first; i < first + 12; ++i) {
            if (quint8(b[i]) < 0x20) {
                b[i] = ' ';
            }
        }
    };
    switch (command) {
    case PanelCommand::GetAddress:
        // Only the low 5 bits of byte 2 are kept. For example, 0xE5 gives 0x05.
        b[2] = char(quint8(b[2]) & 0x1F);
        blankControls(4);
        break;
    case PanelCommand::GetZone:
        b[1] = char(quint8(b[1]) & 0x07);
        blankControls(2);
        break;
    case PanelCommand::GetDevice: {
        b[1] = char(quint8(b[1]) & 0x0F);
        // 0x3B clears bits 0x04, 0x40 and 0x80 of byte 2.
        b[2] = char(quint8(b[2]) & 0x3B);
        // When FixedSwitchOn gives a value for byte 0 plus 1, bit 0x04 of byte 1 is cleared and
        // byte 2 becomes that value * 8 + 1. For example, 3 gives 25.
        if (const auto switchOn = FixedSwitchOn(quint8(b[0]) + 1)) {
            b[1] = char(quint8(b[1]) & ~0x04);
            b[2] = char(*switchOn * 8 + 1);
        }
        blankControls(13);
        break;
    }
    default:
        break;
    }
    return ToHex(b);
}

// After DecodeReply, checks for each command that what was stored encodes back to what the reply
// carried. The time, date, limit and staff replies are checked and returned from first.
void Decode(Project& project, quint8 command, const QByteArray& data, RowSearch search) {
    const QByteArray bytes = Bytes(data);
    // The four limits are encoded beforehand, so a limit reply naming none of them can be shown to
    // change nothing.
    const QByteArray limitsBefore = EncodeLimit(project, 0) + EncodeLimit(project, 1) +
                                    EncodeLimit(project, 2) + EncodeLimit(project, 3);
    const bool written = DecodeReply(project, command, data, search);
    switch (command) {
    case PanelCommand::GetTime:
        Check(written && EncodeTime(project) == data, "time not stored as received");
        return;
    case PanelCommand::GetDate: {
        QByteArray expected = bytes;
        // The first date byte is stored modulo 100. For example, 0xC8 (200) gives 0.
        expected[0] = char(quint8(expected[0]) % 100);
        Check(written && EncodeDate(project) == ToHex(expected), "date not stored as received");
        return;
    }
    case PanelCommand::GetLimit: {
        // The low nibble chooses limit 0 to 3. The expected encoding is that index as hex followed
        // by the data after the first pair, so byte 0x52 gives limit 2 and "02" plus the rest.
        const int which = quint8(bytes[0]) & 0x0F;
        if (which <= 3) {
            Check(written && EncodeLimit(project, which) == HexByte(quint8(which)) + data.mid(2),
                  "limit not stored as received");
        } else {
            Check(!written && EncodeLimit(project, 0) + EncodeLimit(project, 1) +
                                      EncodeLimit(project, 2) + EncodeLimit(project, 3) ==
                                  limitsBefore,
                  "a reply naming no limit changed one");
        }
        return;
    }
    case PanelCommand::GetStaff: {
        QByteArray expected = bytes;
        expected[0] = char(quint8(expected[0]) & 3);
        Check(written && EncodeStaff(project) == ToHex(expected),
              "staff settings not stored as received");
        return;
    }
    default:
        break;
    }

    const PanelTable* table = PanelTableForCommand(command);
    // A reply whose command is not its table's get command must leave the project unchanged.
    if (!table || command != table->getCommand) {
        Check(!written, "a reply to a set command was stored");
        return;
    }
    // A whole-table search must always find its row. A view search may miss a row that the filter
    // hides.
    Check(written || search == RowSearch::View, "a valid reply found no row in the whole table");
    TableStore& store = project.Table(table->id());
    CheckFixedRows(store, *table->table);
    if (!written) {
        return;
    }
    const bool filtered = store.Filtered();
    // A row written through a whole-table search may be outside the view. The filter is lifted for
    // the comparison and its earlier state is put back afterwards.
    if (!store.Locate(ReplyItemNumber(command, data))) {
        // The stored row may have left the view; look at it through the whole table.
        store.SetFiltered(false);
        Check(store.Locate(ReplyItemNumber(command, data)), "the decoded row is gone");
    }
    const QByteArray encoded = table->encode(store);
    Check(encoded == ExpectedEcho(command, bytes), "row not stored as the reply carried it");
    store.SetFiltered(filtered);
}

// Time, date, staff and the four limits as one text, so that any change to them shows as a
// difference.
QByteArray GlobalsText(const Project& project) {
    QByteArray text = EncodeTime(project) + EncodeDate(project) + EncodeStaff(project);
    for (int which = 0; which < 4; ++which) {
        text += EncodeLimit(project, which);
    }
    return text;
}

// Decoders refuse what the value check refuses, even when handed it.
void DecodeRefused(Project& project, quint8 command, const QByteArray& data, RowSearch search) {
    const QByteArray before = GlobalsText(project);
    Check(!DecodeReply(project, command, data, search), "invalid reply stored");
    Check(GlobalsText(project) == before, "invalid reply changed the settings");
}

void Process(Project& project, const QByteArray& frame, RowSearch search) {
    const ParsedReply reply = ParseReplyFrame(frame);
    const int length = 2 * ReplyLength(reply.replyCommand);
    // Holds even when the checksum fails.
    Check(reply.replyData.size() <= length, "reply data longer than its command's");
    if (reply.crcOk) {
        Check(reply.replyData.size() == length && IsUpperHex(reply.replyData),
              "accepted checksum over malformed data");
        // 6 + length counts 2 command characters, the data and 4 checksum characters, so an
        // accepted frame must equal ":05" + those + ";".
        Check(BuildFrame(reply.replyCommand, reply.replyData) ==
                  ":05" + frame.mid(3, 6 + length) + ";",
              "accepted reply does not rebuild to its frame");
    }

    for (const Request& request : Requests()) {
        const bool matches =
            ReplyMatches(request.command, request.data, reply.replyCommand, reply.replyData);
        Check(!matches || reply.replyCommand == request.command, "matched another command");
        // A reply to a set command must echo the request's data exactly, except for SetTime.
        if (matches && IsSetCommand(request.command) && request.command != PanelCommand::SetTime) {
            Check(reply.replyData == request.data, "echo matched with other data");
        }
    }

    const bool valid = ReplyValueValid(reply.replyCommand, reply.replyData);
    const int item = ReplyItemNumber(reply.replyCommand, reply.replyData);
    // ReplyItemNumber gives -1 for every reply that fails the value check.
    Check(item == -1 || valid, "item number of an invalid reply");
    if (valid) {
        // A valid reply with a bad checksum is neither decoded nor checked as refused.
        if (reply.crcOk) {
            Decode(project, reply.replyCommand, reply.replyData, search);
        }
    } else {
        // Invalid replies are handed to the decoders whatever their checksum, to prove that the
        // decoders refuse them.
        DecodeRefused(project, reply.replyCommand, reply.replyData, search);
    }
}

// Every table under one of its window's filters (the last one when it has fewer).
void ApplyFilters(Project& project, int choice) {
    for (TableId table : kAllTables) {
        const TableDescription& description = Describe(table);
        const QByteArray expression =
            description.FilterExpression(std::min(choice, int(description.filters.size()) - 1));
        TableStore& store = project.Table(table);
        store.SetFilterExpression(expression);
        store.SetFiltered(!expression.isEmpty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Project& project = TheProject();
    project.EditHooksEnabled = false; // as during a transfer
    // The input length modulo 3 picks the filter, so inputs of different lengths run under
    // different views.
    ApplyFilters(project, int(size % 3));

    QByteArray rxBuffer;
    int frames = 0;
    for (size_t i = 0; i < size; ++i) {
        // Bytes are fed one at a time, as from the serial line. Only when a frame completes in
        // rxBuffer is it processed.
        if (!AssembleReplyByte(rxBuffer, char(data[i]))) {
            continue;
        }
        // Frames alternate between the two search modes: the first uses the whole table, the
        // second the view, and so on.
        const RowSearch search = frames++ % 2 == 0 ? RowSearch::WholeTable : RowSearch::View;
        Process(project, rxBuffer, search);
        // The corrected frame is processed only when its checksum differed, and it uses the same
        // search mode as the received frame.
        if (const auto fixed = WithRightChecksum(rxBuffer); fixed && *fixed != rxBuffer) {
            Check(ParseReplyFrame(*fixed).crcOk, "right checksum not accepted");
            Process(project, *fixed, search);
        }
    }
    return 0;
}
