/*
 * Checks the frame helpers against independent expectations: the data lengths of each command
 * code, two-digit hex conversion, the CRC-16/ARC checksum, frame building, byte-by-byte assembly,
 * reply parsing and matching a reply to its request. A frame is hex text: a colon, two header
 * digits, two command digits, the data, four checksum digits written high byte first, and a
 * semicolon. The helpers above the class rebuild frames with a bit-by-bit CRC, so the table-driven
 * checksum is compared with separately written code or with fixed values. The checks share no
 * state.
 */
#include "frame.h"

#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Hex text written with blanks between the bytes for readability.
QByteArray Hex(const char* spaced) {
    // The result is still hex text, not bytes; callers that need bytes pass it through
    // QByteArray::fromHex.
    return QByteArray(spaced).replace(' ', "");
}

// Bit by bit CRC-16/ARC, written independently of the table-driven one under test.
quint16 ReferenceCrc(const QByteArray& bytes) {
    // Start at zero and shift right, XORing in the reflected polynomial 0xA001 whenever the low
    // bit falls out. There is no final XOR, so empty input gives 0.
    quint16 crc = 0;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
        }
    }
    return crc;
}

// A frame with the header, command and data bytes given as hex, closed with the
// reference checksum.
QByteArray ReferenceFrame(const char* header, const QByteArray& commandAndData) {
    // The checksum always covers a leading 05, whatever header is passed. This lets a test change
    // the header characters while keeping a checksum the parser accepts.
    const QByteArray covered = QByteArray::fromHex("05" + commandAndData);
    // QByteArray::number gives lower-case digits without leading zeros, so the value is padded to
    // four digits and upper-cased. For example, 0xA1 becomes "00A1".
    return ":" + QByteArray(header) + commandAndData +
           QByteArray::number(ReferenceCrc(covered), 16).rightJustified(4, '0').toUpper() + ";";
}

// Feeds a byte stream to the assembler the way the transfer engine does and returns the
// frames it completes.
QList<QByteArray> AssembleAll(const QByteArray& stream) {
    // The buffer is kept across all bytes and is never cleared here. Resetting it is left to
    // AssembleReplyByte, so the rows below show when that happens.
    QList<QByteArray> frames;
    QByteArray buffer;
    for (const char c : stream) {
        if (AssembleReplyByte(buffer, c)) {
            frames.append(buffer);
        }
    }
    return frames;
}

} // namespace

class TestFrame : public QObject {
    Q_OBJECT

  private slots:
    void commandCatalogue_data();
    void commandCatalogue();
    void hexPairs_data();
    void hexPairs();
    void hexByteRoundTrip();
    void crcMatchesReference_data();
    void crcMatchesReference();
    void checksumExamples_data();
    void checksumExamples();
    void requestFrameUsesLeadingData_data();
    void requestFrameUsesLeadingData();
    void malformedDataGivesNoFrame_data();
    void malformedDataGivesNoFrame();
    void assembly_data();
    void assembly();
    void parse_data();
    void parse();
    void matches_data();
    void matches();
    void unknownCommandNeverMatches();
};

// The request and reply columns are data lengths in bytes. Codes with no entry, including 0, 34,
// 255 and -1, must report zero for both and must not count as set commands.
void TestFrame::commandCatalogue_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("reply");
    QTest::addColumn<bool>("isSet");
    QTest::newRow("SetSubPanel") << 1 << 2 << 2 << true;
    QTest::newRow("GetSubPanel") << 2 << 1 << 2 << false;
    QTest::newRow("SetAddress") << 3 << 16 << 16 << true;
    QTest::newRow("GetAddress") << 4 << 2 << 16 << false;
    QTest::newRow("SetZone") << 5 << 14 << 14 << true;
    QTest::newRow("GetZone") << 6 << 1 << 14 << false;
    QTest::newRow("SetDevice") << 7 << 25 << 25 << true;
    QTest::newRow("GetDevice") << 8 << 1 << 25 << false;
    QTest::newRow("SetLimit") << 9 << 3 << 3 << true;
    QTest::newRow("GetLimit") << 10 << 1 << 3 << false;
    QTest::newRow("SetPassword") << 11 << 5 << 5 << true;
    // Code 12 takes 5 request bytes and gives 1 reply byte, yet it is not a set command.
    QTest::newRow("code 12") << 12 << 5 << 1 << false;
    QTest::newRow("SetTime") << 13 << 3 << 3 << true;
    QTest::newRow("GetTime") << 14 << 0 << 3 << false;
    QTest::newRow("SetDate") << 15 << 3 << 3 << true;
    QTest::newRow("GetDate") << 16 << 0 << 3 << false;
    QTest::newRow("code 17") << 17 << 0 << 0 << false;
    QTest::newRow("code 31") << 31 << 0 << 0 << false;
    QTest::newRow("SetStaff") << 32 << 4 << 4 << true;
    QTest::newRow("GetStaff") << 33 << 0 << 4 << false;
    QTest::newRow("code 0") << 0 << 0 << 0 << false;
    QTest::newRow("code 34") << 34 << 0 << 0 << false;
    QTest::newRow("code 255") << 255 << 0 << 0 << false;
    QTest::newRow("negative") << -1 << 0 << 0 << false;
}

void TestFrame::commandCatalogue() {
    QFETCH(int, command);
    QFETCH(int, request);
    QFETCH(int, reply);
    QFETCH(bool, isSet);
    QCOMPARE(RequestLength(command), request);
    QCOMPARE(ReplyLength(command), reply);
    QCOMPARE(IsSetCommand(command), isSet);
}

void TestFrame::hexPairs_data() {
    QTest::addColumn<QByteArray>("pair");
    QTest::addColumn<int>("value"); // -1: not a pair of hex digits
    QTest::newRow("00") << QByteArray("00") << 0x00;
    QTest::newRow("09") << QByteArray("09") << 0x09;
    QTest::newRow("0A") << QByteArray("0A") << 0x0A;
    QTest::newRow("A0") << QByteArray("A0") << 0xA0;
    QTest::newRow("3B") << QByteArray("3B") << 0x3B;
    QTest::newRow("FF") << QByteArray("FF") << 0xFF;
    // Only upper-case digits are accepted, so both lower-case rows must be rejected.
    QTest::newRow("lower-case low") << QByteArray("0a") << -1;
    QTest::newRow("lower-case high") << QByteArray("f0") << -1;
    QTest::newRow("G") << QByteArray("G0") << -1;
    // The blank, slash, colon, semicolon and at sign sit just outside the ASCII ranges of digits
    // and capital letters. They catch range checks that are off by one.
    QTest::newRow("blank") << QByteArray(" 1") << -1;
    QTest::newRow("colon") << QByteArray("0:") << -1;
    QTest::newRow("semicolon") << QByteArray(";0") << -1;
    QTest::newRow("slash") << QByteArray("/0") << -1;
    QTest::newRow("at") << QByteArray("@0") << -1;
    // A zero byte and a byte above 0x7F, which is negative as a signed char, must not be taken as
    // digits.
    QTest::newRow("zero byte") << QByteArray("0\0", 2) << -1;
    QTest::newRow("high byte") << QByteArray("\xB0"
                                             "0")
                               << -1;
}

void TestFrame::hexPairs() {
    QFETCH(QByteArray, pair);
    QFETCH(int, value);
    // Every row holds exactly two characters, so indexing 0 and 1 stays in range.
    const auto parsed = HexPairValue(pair[0], pair[1]);
    if (value < 0) {
        QVERIFY(!parsed.has_value());
    } else {
        QVERIFY(parsed.has_value());
        QCOMPARE(int(*parsed), value);
        // The reverse direction is checked only for valid pairs, and HexByte must reproduce the
        // upper-case text exactly.
        QCOMPARE(HexByte(quint8(value)), pair);
    }
}

void TestFrame::hexByteRoundTrip() {
    // All 256 values are formatted, compared with Qt's own padded, upper-cased hex, and parsed
    // back to the same value.
    for (int value = 0; value < 256; ++value) {
        const QByteArray text = HexByte(quint8(value));
        QCOMPARE(text, QByteArray::number(value, 16).rightJustified(2, '0').toUpper());
        const auto back = HexPairValue(text[0], text[1]);
        QVERIFY(back.has_value());
        QCOMPARE(int(*back), value);
    }
}

void TestFrame::crcMatchesReference_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("expected"); // -1: compare with the reference
    // "123456789" is the standard check input for CRC-16/ARC, and its checksum is 0xBB3D.
    QTest::newRow("check value") << QByteArray("123456789") << 0xBB3D;
    QTest::newRow("empty") << QByteArray() << 0x0000;
    QByteArray all;
    for (int i = 0; i < 256; ++i) {
        all.append(char(i));
    }
    // Rows marked -1 are compared with ReferenceCrc, so the table must agree for every byte value
    // in both orders.
    QTest::newRow("every byte value") << all << -1;
    QByteArray reversed = all;
    std::reverse(reversed.begin(), reversed.end());
    QTest::newRow("every byte value reversed") << reversed << -1;
    // "0507" followed by fifty F characters decodes to 27 bytes: 05, command 07, and 25 bytes of
    // FF. This is the largest request in the catalogue.
    QTest::newRow("longest frame") << QByteArray::fromHex("0507" + QByteArray(50, 'F')) << -1;
}

void TestFrame::crcMatchesReference() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, expected);
    QCOMPARE(int(FrameCrc(bytes)), expected < 0 ? int(ReferenceCrc(bytes)) : expected);
}

void TestFrame::checksumExamples_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("covered");
    QTest::addColumn<QByteArray>("checksum");
    // The covered column is the 05 header, the command and the data as hex text. The checksum
    // column is four digits, high byte first.
    QTest::newRow("GetTime request") << 14 << QByteArray() << Hex("05 0E") << Hex("94 82");
    QTest::newRow("GetDate request") << 16 << QByteArray() << Hex("05 10") << Hex("9C 02");
    QTest::newRow("GetStaff request") << 33 << QByteArray() << Hex("05 21") << Hex("48 C3");
    QTest::newRow("GetLimit TAR request") << 10 << Hex("00") << Hex("05 0A 00") << Hex("A1 16");
    QTest::newRow("GetAddress 7 request")
        << 4 << Hex("00 07") << Hex("05 04 00 07") << Hex("CF 00");
    QTest::newRow("GetSubPanel 1 request") << 2 << Hex("00") << Hex("05 02 00") << Hex("61 11");
    QTest::newRow("SetLimit TAR 00:40 request")
        << 9 << Hex("00 00 28") << Hex("05 09 00 00 28") << Hex("82 CF");
    QTest::newRow("SetSubPanel 1 in system request")
        << 1 << Hex("00 01") << Hex("05 01 00 01") << Hex("CC 90");
    QTest::newRow("GetTime reply 12:34:56")
        << 14 << Hex("0C 22 38") << Hex("05 0E 0C 22 38") << Hex("99 17");
}

void TestFrame::checksumExamples() {
    QFETCH(int, command);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, covered);
    QFETCH(QByteArray, checksum);

    // The two byte pairs are joined high byte first. For example, "94" and "82" give 0x94*256+0x82
    // = 0x9482.
    const quint16 expected =
        quint16(checksum.left(2).toInt(nullptr, 16) * 256 + checksum.mid(2).toInt(nullptr, 16));
    QCOMPARE(FrameCrc(QByteArray::fromHex(covered)), expected);

    const QByteArray frame = ":" + covered + checksum + ";";
    QCOMPARE(BuildFrame(quint8(command), data), frame);
    // A request frame is built only when the data fills the command's request length. Its size is
    // 2*n data characters plus 10 for the colon, header, command, checksum and semicolon;
    // GetAddress has n=2, giving 14.
    if (data.size() == 2 * RequestLength(command)) {
        QCOMPARE(BuildRequestFrame(quint8(command), data), frame);
        QCOMPARE(frame.size(), 2 * RequestLength(command) + 10);
    }
    // A frame is parsed only when the data fills the reply length. So the GetTime request rows,
    // with no data against a reply length of 3, are not parsed, and the GetTime reply row is.
    if (data.size() == 2 * ReplyLength(command)) {
        const ParsedReply reply = ParseReplyFrame(frame);
        QCOMPARE(int(reply.replyCommand), command);
        QCOMPARE(reply.replyData, data);
        QVERIFY(reply.crcOk);
    }
}

void TestFrame::requestFrameUsesLeadingData_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("requestData");
    QTest::addColumn<QByteArray>("frame");
    // Only the first 2*RequestLength characters are used; characters beyond them, even non-hex
    // ones such as "zz", are ignored.
    QTest::newRow("GetTime ignores data") << 14 << QByteArray("0C2238") << QByteArray(":050E9482;");
    QTest::newRow("GetSubPanel takes one byte")
        << 2 << QByteArray("00FF") << QByteArray(":0502006111;");
    QTest::newRow("GetAddress takes two bytes")
        << 4 << QByteArray("0007zz") << QByteArray(":05040007CF00;");
}

void TestFrame::requestFrameUsesLeadingData() {
    QFETCH(int, command);
    QFETCH(QByteArray, requestData);
    QFETCH(QByteArray, frame);
    QCOMPARE(BuildRequestFrame(quint8(command), requestData), frame);
}

void TestFrame::malformedDataGivesNoFrame_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<int>("size"); // characters of the buffer handed over as request data
    // The buffers go on with hex digits, so that data taken beyond the size would pass.
    QTest::newRow("too short") << 4 << QByteArray("00070000") << 3;
    QTest::newRow("none for a command with data") << 9 << QByteArray("000028") << 0;
    QTest::newRow("lower-case digit") << 1 << QByteArray("000a") << 4;
    // SetAddress takes 16 bytes, so its 32 characters are all read, and one G among them must
    // spoil the frame.
    QTest::newRow("not a digit") << 3 << QByteArray("01G4") + QByteArray(28, '0') << 32;
}

void TestFrame::malformedDataGivesNoFrame() {
    QFETCH(int, command);
    QFETCH(QByteArray, buffer);
    QFETCH(int, size);
    // A frame whose checksum does not describe its data must not go out.
    QVERIFY(BuildRequestFrame(quint8(command), QByteArrayView(buffer.constData(), size)).isEmpty());
}

void TestFrame::assembly_data() {
    // This is the GetTime reply frame from the checksum examples.
    const QByteArray timeReply = ":050E0C22389917;";
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::newRow("one frame") << timeReply << QList<QByteArray>{timeReply};
    // A colon restarts the frame, so the noise and the half-finished frame before it are dropped.
    QTest::newRow("noise and a started frame before it")
        << "xy:05" + timeReply << QList<QByteArray>{timeReply};
    QTest::newRow("second colon inside the frame")
        << QByteArray(":050E0C:050E0C22389917;") << QList<QByteArray>{timeReply};
    // The first semicolon completes a frame, but the buffer keeps growing, so the next semicolon
    // hands over a second, longer frame.
    QTest::newRow("frame ends at the first semicolon")
        << QByteArray(":050E0C2238;9917;")
        << QList<QByteArray>{":050E0C2238;", ":050E0C2238;9917;"};
    QTest::newRow("two frames") << timeReply + ":05109C02;"
                                << QList<QByteArray>{timeReply, ":05109C02;"};
    QTest::newRow("no end") << QByteArray(":050E0C223899") << QList<QByteArray>{};
    // A semicolon with no colon before it still completes a frame, which leaves the start
    // character for the parser to ignore.
    QTest::newRow("noise alone") << QByteArray("ab;") << QList<QByteArray>{"ab;"};
    // Zero bytes are kept and do not end the frame.
    QTest::newRow("zero bytes kept")
        << QByteArray(":0\0;", 4) << QList<QByteArray>{QByteArray(":0\0;", 4)};
}

void TestFrame::assembly() {
    QFETCH(QByteArray, stream);
    QFETCH(QList<QByteArray>, frames);
    QCOMPARE(AssembleAll(stream), frames);
}

void TestFrame::parse_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("crcOk");

    // These are 26 bytes: the command 08 followed by the 25 reply bytes of GetDevice. The expected
    // data therefore skips the first two hex characters.
    const QByteArray device = Hex("08 00 0D 38 01 1E 03 EF 00 D4 00 00 00 00 "
                                  "55 52 5A 20 57 59 20 4E 52 20 30 31");
    QTest::newRow("GetTime reply")
        << QByteArray(":050E0C22389917;") << 14 << Hex("0C 22 38") << true;
    QTest::newRow("longest reply") << ReferenceFrame("05", device) << 8 << device.mid(2) << true;
    // A bad checksum still yields the command and the data, with only crcOk false.
    QTest::newRow("wrong checksum")
        << QByteArray(":050E0C22389918;") << 14 << Hex("0C 22 38") << false;
    QTest::newRow("checksum of other data")
        << QByteArray(":050E0C22399917;") << 14 << Hex("0C 22 39") << false;
    // The header is replaced by 7F while the checksum still covers 05. It is still accepted, so
    // the parser neither checks the header nor sums it as written.
    QTest::newRow("header not examined")
        << ReferenceFrame("05", "0E0C2238").replace(1, 2, "7F") << 14 << Hex("0C 22 38") << true;
    QTest::newRow("header not hex")
        << QByteArray(":zz0E0C22389917;") << 14 << Hex("0C 22 38") << true;
    QTest::newRow("first character not examined")
        << QByteArray("#050E0C22389917;") << 14 << Hex("0C 22 38") << true;
    QTest::newRow("trailing characters not examined")
        << QByteArray(":050E0C22389917xyz") << 14 << Hex("0C 22 38") << true;
    // Lower-case data is returned exactly as written, but the checksum then fails.
    QTest::newRow("lower-case data") << ReferenceFrame("05", "0E0C2238").replace("0C", "0c") << 14
                                     << QByteArray("0c2238") << false;
    // When the command digits are lower case, the command reads as 0 and no data is returned.
    QTest::newRow("whole frame lower-case")
        << ReferenceFrame("05", "0E0C2238").toLower() << 0 << QByteArray() << false;
    // Checksum digits must be upper case too; the only difference between these two rows is d
    // against D.
    QTest::newRow("lower-case checksum")
        << QByteArray(":0510080F07300d;") << 16 << Hex("08 0F 07") << false;
    QTest::newRow("upper-case checksum")
        << QByteArray(":0510080F07300D;") << 16 << Hex("08 0F 07") << true;
    QTest::newRow("checksum not hex")
        << QByteArray(":050E0C2238;;;;;") << 14 << Hex("0C 22 38") << false;
    // Code 34 keeps its number but gets no data and fails the check, even with a correct checksum.
    QTest::newRow("code 34 with a valid checksum")
        << ReferenceFrame("05", "22") << 34 << QByteArray() << false;
    QTest::newRow("code 34 followed by data")
        << ReferenceFrame("05", "220C2238") << 34 << QByteArray() << false;
    QTest::newRow("code 0") << ReferenceFrame("05", "00") << 0 << QByteArray() << false;
    QTest::newRow("code FF") << ReferenceFrame("05", "FF") << 255 << QByteArray() << false;
    QTest::newRow("command not hex")
        << QByteArray(":050G0C22389917;") << 0 << QByteArray() << false;
    QTest::newRow("command lower-case")
        << QByteArray(":050e0C22389917;") << 0 << QByteArray() << false;
    // Code 17 also has no catalogue lengths, yet with a correct checksum it passes with empty
    // data.
    QTest::newRow("code without a command, no data")
        << ReferenceFrame("05", "11") << 17 << QByteArray() << true;
    QTest::newRow("empty") << QByteArray() << 0 << QByteArray() << false;
    QTest::newRow("colon only") << QByteArray(":") << 0 << QByteArray() << false;
    QTest::newRow("cut in the command") << QByteArray(":050") << 0 << QByteArray() << false;
    // When the frame is cut before the data or the checksum, the command is still reported but the
    // check fails.
    QTest::newRow("command only") << QByteArray(":050E") << 14 << QByteArray() << false;
    // The data is whatever follows the command, up to the reply length, so here it is just the
    // four characters "0C2;".
    QTest::newRow("cut in the data")
        << QByteArray(":050E0C2;") << 14 << QByteArray("0C2;") << false;
    QTest::newRow("cut in the checksum")
        << QByteArray(":050E0C2238991") << 14 << Hex("0C 22 38") << false;
    QTest::newRow("one checksum digit missing")
        << QByteArray(":050E0C2238991;") << 14 << Hex("0C 22 38") << false;
    // Forty characters keep the 5 before the data plus 35 data characters, so the expected data is
    // those 35 followed by the appended semicolon.
    QTest::newRow("GetDevice reply cut short")
        << ReferenceFrame("05", device).left(40) + ";" << 8 << device.mid(2, 35) + ";" << false;
    // Only the 3 bytes of SetTime's reply length are returned, and the checksum, which covered
    // four, fails.
    QTest::newRow("SetTime reply too long for its command")
        << ReferenceFrame("05", "0D0C22380A") << 13 << Hex("0C 22 38") << false;
}

void TestFrame::parse() {
    QFETCH(QByteArray, frame);
    QFETCH(int, command);
    QFETCH(QByteArray, data);
    QFETCH(bool, crcOk);
    // A copy of exactly the frame's bytes, so that reading past its end shows up under
    // the sanitizers.
    const std::unique_ptr<char[]> exact(new char[size_t(frame.size())]);
    std::copy(frame.cbegin(), frame.cend(), exact.get());
    const ParsedReply reply = ParseReplyFrame(QByteArrayView(exact.get(), frame.size()));
    QCOMPARE(int(reply.replyCommand), command);
    QCOMPARE(reply.replyData, data);
    QCOMPARE(reply.crcOk, crcOk);
}

void TestFrame::matches_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("requestData");
    QTest::addColumn<int>("replyCommand");
    QTest::addColumn<QByteArray>("replyData");
    QTest::addColumn<bool>("matches");

    // SetAddress request data of 16 bytes, beginning with the two bytes 00 07.
    const QByteArray address = Hex("00 07 00 32 41 44 52 45 53 20 4E 52 20 30 30 37");
    QTest::newRow("SetAddress echo") << 3 << address << 3 << address << true;
    QTest::newRow("SetAddress other data")
        << 3 << address << 3 << QByteArray(address).replace(0, 4, "0008") << false;
    QTest::newRow("SetAddress answered by another command")
        << 3 << address << 4 << address << false;
    QTest::newRow("SetStaff echo") << 32 << Hex("03 06 1E 00") << 32 << Hex("03 06 1E 00") << true;
    // Echoed data is compared as text, so lower-case digits differ from the request.
    QTest::newRow("SetStaff echo in lower case")
        << 32 << Hex("03 06 1E 00") << 32 << QByteArray("03061e00") << false;
    QTest::newRow("SetSubPanel echo shorter")
        << 1 << Hex("00 01") << 1 << QByteArray("000") << false;
    QTest::newRow("SetSubPanel echo longer")
        << 1 << Hex("00 01") << 1 << QByteArray("00010") << false;
    QTest::newRow("SetPassword empty echo")
        << 11 << Hex("02 31 31 30 30") << 11 << QByteArray() << false;
    QTest::newRow("SetTime echo") << 13 << Hex("0C 22 38") << 13 << Hex("0C 22 38") << true;
    // A difference in the last hex digit of the seconds is accepted. A difference in the seconds'
    // first digit, the minutes or the hour is not.
    QTest::newRow("SetTime seconds low digit differs")
        << 13 << Hex("0C 22 38") << 13 << Hex("0C 22 3A") << true;
    QTest::newRow("SetTime seconds high digit differs")
        << 13 << Hex("0C 22 38") << 13 << Hex("0C 22 48") << false;
    QTest::newRow("SetTime minutes differ")
        << 13 << Hex("0C 22 38") << 13 << Hex("0C 23 38") << false;
    QTest::newRow("SetTime hour differs")
        << 13 << Hex("0C 22 38") << 13 << Hex("0D 22 38") << false;
    QTest::newRow("SetTime reply shorter")
        << 13 << Hex("0C 22 38") << 13 << QByteArray("0C223") << false;
    QTest::newRow("SetTime answered by GetTime")
        << 13 << Hex("0C 22 38") << 14 << Hex("0C 22 38") << false;
    // For a get command the reply data is not compared with the request, so a reply for another
    // address still matches.
    QTest::newRow("GetAddress reply for another address")
        << 4 << Hex("00 07") << 4 << QByteArray(address).replace(0, 4, "012C") << true;
    QTest::newRow("GetTime any data") << 14 << QByteArray() << 14 << QByteArray("zz") << true;
    // The reply command must be the request command: set and get of the same item do not match.
    QTest::newRow("GetStaff answered by SetStaff")
        << 33 << QByteArray() << 32 << Hex("00 00 00 00") << false;
    // Code 12 and code 0 never match, even when the commands are the same.
    QTest::newRow("code 12") << 12 << Hex("00 00 00 00 00") << 12 << Hex("00") << false;
    QTest::newRow("code 0") << 0 << QByteArray() << 0 << QByteArray() << false;
}

void TestFrame::matches() {
    QFETCH(int, command);
    QFETCH(QByteArray, requestData);
    QFETCH(int, replyCommand);
    QFETCH(QByteArray, replyData);
    QFETCH(bool, matches);
    QCOMPARE(ReplyMatches(quint8(command), requestData, quint8(replyCommand), replyData), matches);
}

void TestFrame::unknownCommandNeverMatches() {
    // The reply is parsed from a frame with code 34, which the parser gives no data.
    const ParsedReply reply = ParseReplyFrame(ReferenceFrame("05", "22"));
    QCOMPARE(int(reply.replyCommand), 34);
    // Each of the 256 request codes, 34 included, is paired with that reply, with the reply's own
    // data as the request data, and none may match.
    for (int command = 0; command < 256; ++command) {
        QVERIFY2(
            !ReplyMatches(quint8(command), reply.replyData, reply.replyCommand, reply.replyData),
            qPrintable(QString::number(command)));
    }
}

QTEST_APPLESS_MAIN(TestFrame)
#include "test_frame.moc"
