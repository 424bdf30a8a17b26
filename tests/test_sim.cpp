// The panel simulator: its protocol logic on request frames, its faults, and the
// kvn80-sim program on a pseudo-terminal reached through the serial link.

#include "codec.h"
#include "frame.h"
#include "model.h"
#include "panelsim.h"
#include "projectfile.h"
#include "seriallink.h"
#include "simprocess.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Turns raw bytes into upper-case hex text, the form frame data takes here. Upper case matters:
// the "lower-case digit" row in noAnswer shows the panel gives no answer when a digit is lower
// case.
QByteArray Hex(QByteArrayView bytes) {
    return bytes.toByteArray().toHex().toUpper();
}

// Twelve name bytes with the five codes Windows-1250 leaves undefined and Polish letters
// (Ł ą ś Ś ż ę ó), which must come back exactly as they went in.
const QByteArray kOddName = QByteArrayLiteral("\x81\x83\x88\x90\x98\xA3\xB9\x9C\x8C\xBF\xEA\xF3");

// A steady clock the test moves by hand.
struct ManualClock {
    // Starts at 1000 rather than zero. Each test moves it forward by adding milliseconds to `now`.
    qint64 now = 1000;
    // The lambda holds `this`, so the clock must outlive any PanelSimulator given this function.
    // In clockRunsOnFromWhatWasSet the clock is declared before the panel, so it is destroyed
    // after it.
    PanelSimulator::SteadyClock Function() {
        return [this] { return now; };
    }
};

// The data of a reply frame, checked to be a sound reply to `command`.
QByteArray ReplyData(const QByteArray& reply, quint8 command) {
    // A bad checksum or a reply under another command code both count as unsound.
    const ParsedReply parsed = ParseReplyFrame(reply);
    if (!parsed.crcOk || parsed.replyCommand != command) {
        // The failure text carries the raw reply, so a QCOMPARE against expected data fails and
        // shows what came back.
        return "unsound reply " + reply;
    }
    // Only the data part is returned, so callers compare it directly with the data a request
    // carried.
    return parsed.replyData;
}

QByteArray Ask(PanelSimulator& panel, quint8 command, const QByteArray& data = {}) {
    // Wraps the data in a request frame and hands it straight to the panel's logic, with no port
    // involved. An empty result means the panel stayed silent.
    return panel.Answer(BuildRequestFrame(command, data));
}

QByteArray RowField(TableStore& table, int key, int field) {
    // Clears the filter first, so Locate can reach any row whatever filter an earlier step left on
    // the table.
    table.SetFiltered(false);
    // A missing row yields "no row" instead of an empty field, so the comparison fails visibly.
    return table.Locate(key) ? table.AsText(field) : QByteArray("no row");
}

// Sends a request over the link and assembles the reply byte by byte, as the engine does.
QByteArray Exchange(SerialLink& link, const QByteArray& request, int timeoutMs = 3000) {
    // The spy is made before the write, so a DataAvailable emitted while the request is still
    // going out is not lost.
    QSignalSpy available(&link, &PanelPort::DataAvailable);
    link.WriteComm(request);
    QByteArray rx;
    const QDeadlineTimer deadline(timeoutMs);
    char byte;
    do {
        // Drains every byte already buffered before waiting again. AssembleReplyByte grows `rx`
        // and reports true once it holds a whole frame.
        while (link.ReadComm(&byte, 1) == 1) {
            if (AssembleReplyByte(rx, byte)) {
                return rx;
            }
        }
    } while (available.wait(int(qMax<qint64>(1, deadline.remainingTime()))));
    // An empty result means no complete frame arrived before the deadline.
    return {};
}

// What stored a set command, and how to read it back.
struct SetCase {
    // The set command under test and the data it carries, which the panel must echo unchanged.
    quint8 command;
    QByteArray data;
    // For the staff case the read request is empty, because GetStaff takes no data.
    quint8 readCommand;
    QByteArray readRequest;
    // Reads back what the set command stored in the panel's project, as text, so every case is
    // checked the same way against `expected`.
    std::function<QByteArray(Project&)> stored;
    QByteArray expected;
};

// Rebuilt on every call. The data function and the test each call it and agree on a case only by
// its position in the list.
std::vector<std::pair<const char*, SetCase>> SetCases() {
    using namespace PanelCommand;
    return {
        {"address 300",
         {SetAddress, "012C1E0B" + Hex("ADRES NR 300"), GetAddress, GetAddressRequest(300),
          [](Project& p) {
              // Joins several fields of address 300 with single spaces. A missing row shows up as
              // "no row" in the joined text.
              return RowField(p.Tabela, 300, Tabela::nr_str) + ' ' +
                     RowField(p.Tabela, 300, Tabela::typ_adr) + ' ' +
                     RowField(p.Tabela, 300, Tabela::w_systemie) + ' ' +
                     RowField(p.Tabela, 300, Tabela::blok_adr) + ' ' +
                     RowField(p.Tabela, 300, Tabela::nazwa_adr);
          },
          "12 2 3 1 ADRES NR 300"}},
        {"address 7, odd name bytes",
         {SetAddress, "00070032" + Hex(kOddName), GetAddress, GetAddressRequest(7),
          [](Project& p) { return RowField(p.Tabela, 7, Tabela::nazwa_adr); }, kOddName}},
        {"zone 50",
         {SetZone, "3105" + Hex("STREFA NR 50"), GetZone, GetZoneRequest(50),
          [](Project& p) {
              // Type, block flag and name of zone 50, in that order, matching "1 1 STREFA NR 50".
              return RowField(p.Strefy, 50, Strefy::typ_str) + ' ' +
                     RowField(p.Strefy, 50, Strefy::blok_str) + ' ' +
                     RowField(p.Strefy, 50, Strefy::nazwa_strefy);
          },
          "1 1 STREFA NR 50"}},
        {"zone 3, odd name bytes",
         {SetZone, "0200" + Hex(kOddName), GetZone, GetZoneRequest(3),
          [](Project& p) { return RowField(p.Strefy, 3, Strefy::nazwa_strefy); }, kOddName}},
        {"device 1",
         {SetDevice, "000D38011E03EF00D400000000" + Hex("URZ WY NR 01"), GetDevice,
          GetDeviceRequest(1),
          [](Project& p) {
              // Switching mode, the two switching elements and the name of device 1, in that
              // order.
              return RowField(p.MUW, 1, MUW::zalaczanie) + ' ' + RowField(p.MUW, 1, MUW::el_zal_1) +
                     ' ' + RowField(p.MUW, 1, MUW::el_zal_2) + ' ' +
                     RowField(p.MUW, 1, MUW::nazwa_uw);
          },
          "7 1007 212 URZ WY NR 01"}},
        // The panel keeps what it is sent; fixed outputs are the program's rule.
        {"device 5, fixed output sent as 0",
         {SetDevice, "04000000000000000000000000" + Hex("URZ WY NR 11"), GetDevice,
          GetDeviceRequest(5), [](Project& p) { return RowField(p.MUW, 5, MUW::zalaczanie); },
          "0"}},
        {"device 20, odd name bytes",
         {SetDevice, "13000900000000000000000000" + Hex(kOddName), GetDevice, GetDeviceRequest(20),
          [](Project& p) { return RowField(p.MUW, 20, MUW::nazwa_uw); }, kOddName}},
        {"subordinate panel 4",
         {SetSubPanel, "0301", GetSubPanel, GetSubPanelRequest(4),
          [](Project& p) { return RowField(p.CP, 4, CP::w_systemie); }, "1"}},
        {"limit TP 01:48",
         {SetLimit, "010130", GetLimit, GetLimitRequest(1),
          [](Project& p) { return p.globals.TP.toString(u"hh:mm:ss").toLatin1(); }, "00:01:48"}},
        {"limit TSA 39:50",
         {SetLimit, "032732", GetLimit, GetLimitRequest(3),
          [](Project& p) { return p.globals.TSA.toString(u"hh:mm:ss").toLatin1(); }, "00:39:50"}},
        {"staff present, change at 06:30",
         {SetStaff,
          "03061E00",
          GetStaff,
          {},
          [](Project& p) {
              // The two flags print as 0 or 1, and the change time prints as hh:mm:ss. "03061E00"
              // therefore stores as "1 1 06:30:00".
              return QByteArray::number(p.globals.staffPresent) + ' ' +
                     QByteArray::number(p.globals.autoChange) + ' ' +
                     p.globals.autoChangeTime.toString(u"hh:mm:ss").toLatin1();
          },
          "1 1 06:30:00"}},
    };
}

} // namespace

// The panel logic is tested in process through Answer. The kvn80-sim program is started as a child
// through SimProcess and reached over a SerialLink on its pseudo-terminal.
class TestSim : public QObject {
    Q_OBJECT

  private slots:
    // The panel's logic.
    void setCommandStoresEchoesAndReadsBack_data();
    // Checks, for each SetCases entry, the echo, the stored fields, the changed flag and the
    // read-back.
    void setCommandStoresEchoesAndReadsBack();
    void setPasswordStoresLevelPassword_data();
    void setPasswordStoresLevelPassword();
    // Runs on a ManualClock, so the time the panel reports follows only the steps the test makes.
    void clockRunsOnFromWhatWasSet();
    void clockIsTheComputersUntilSet();
    void readFindsRowsHiddenByFilter();
    void noAnswer_data();
    void noAnswer();
    // TakeChanged must report true only after a set that alters stored configuration.
    void changedOnlyWhenConfigurationChanges();

    // Faults.
    void faultPicksReplies_data();
    // Every fault kind must pick exactly the replies its count and delay select.
    void faultPicksReplies();
    void spoiledRepliesAreRejected_data();
    // Each spoiled reply, fed to the engine's own assembly and checks, must be refused. Noise is
    // the exception: its reply still gets through.
    void spoiledRepliesAreRejected();

    // kvn80-sim over a pseudo-terminal.
    void programEchoesAndSaves();
    void programStartsFromProjectFile();
    // The reply must take at least as long as the bytes would take on the serial line.
    void programPacesReplies();
    void programHangsUp();
    void programRejectsBadCommandLines_data();
    // Bad command lines must make the program exit with a fixed code, print nothing on standard
    // output and leave files alone.
    void programRejectsBadCommandLines();
};

void TestSim::setCommandStoresEchoesAndReadsBack_data() {
    QTest::addColumn<int>("index");
    const auto cases = SetCases();
    for (int i = 0; i < int(cases.size()); ++i) {
        // A row carries only an index into SetCases; the test rebuilds the list and picks its case
        // by that index.
        QTest::newRow(cases[size_t(i)].first) << i;
    }
}

void TestSim::setCommandStoresEchoesAndReadsBack() {
    QFETCH(int, index);
    const SetCase c = SetCases()[size_t(index)].second;
    PanelSimulator panel;

    const QByteArray echo = Ask(panel, c.command, c.data);
    // The echo must carry the request data back byte for byte.
    QCOMPARE(ReplyData(echo, c.command), c.data);
    // The same acceptance check the engine uses must take this echo as the answer to the request.
    QVERIFY(ReplyMatches(c.command, c.data, c.command, ReplyData(echo, c.command)));
    QCOMPARE(c.stored(panel.project()), c.expected);
    // Every case sets a value that differs from the panel's default, so each one must raise the
    // changed flag.
    QVERIFY(panel.TakeChanged());

    // A read gives back the record just as the set command carried it.
    const QByteArray reply = Ask(panel, c.readCommand, c.readRequest);
    // The read reply must match the set data byte for byte, including the undefined name bytes of
    // kOddName.
    QCOMPARE(ReplyData(reply, c.readCommand), c.data);
}

void TestSim::setPasswordStoresLevelPassword_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArray>("stored");
    // Level N keeps only the first N password characters. Here "0231323030" stores "12", and the
    // rest of the data is fill.
    QTest::newRow("level 2") << QByteArray("0231323030") << 2 << QByteArray("12");
    QTest::newRow("level 3") << QByteArray("0339383730") << 3 << QByteArray("987");
    QTest::newRow("level 4") << QByteArray("0430303432") << 4 << QByteArray("0042");
    QTest::newRow("fill is not part of it") << QByteArray("0235363738") << 2 << QByteArray("56");
    // A space inside the kept characters is stored as it is, not cut off.
    QTest::newRow("a blank position") << QByteArray("0331203030") << 3 << QByteArray("1 0");
}

void TestSim::setPasswordStoresLevelPassword() {
    QFETCH(QByteArray, data);
    QFETCH(int, level);
    QFETCH(QByteArray, stored);
    PanelSimulator panel;
    // The three entries are compared in order with Password(2), Password(3) and Password(4), as
    // `others[other - 2]`. That lets the loop below check that only the chosen level changed.
    const QByteArray others[] = {panel.project().globals.passwordLevel1,
                                 panel.project().globals.passwordLevel2,
                                 panel.project().globals.passwordLevel3};

    const QByteArray echo = Ask(panel, PanelCommand::SetPassword, data);
    QCOMPARE(ReplyData(echo, PanelCommand::SetPassword), data);
    // The level is the data's first byte.
    QCOMPARE(panel.project().globals.Password(level), stored);
    for (int other = 2; other <= 4; ++other) {
        if (other != level) {
            QCOMPARE(panel.project().globals.Password(other), others[other - 2]);
        }
    }
}

void TestSim::clockRunsOnFromWhatWasSet() {
    using namespace PanelCommand;
    ManualClock clock;
    PanelSimulator panel(clock.Function());

    // The time is three hex bytes for hour, minute and second: "0C2238" is 12:34:56.
    QCOMPARE(ReplyData(Ask(panel, SetTime, "0C2238"), SetTime), QByteArray("0C2238"));
    QCOMPARE(ReplyData(Ask(panel, GetTime), GetTime), QByteArray("0C2238"));
    // 61.5 seconds pass. 12:34:56 plus 61 whole seconds gives 12:35:57, so the half second is not
    // rounded up.
    clock.now += 61'500;
    QCOMPARE(ReplyData(Ask(panel, GetTime), GetTime), QByteArray("0C2339")); // 12:35:57

    // Setting the date leaves the running time alone.
    QCOMPARE(ReplyData(Ask(panel, SetDate, "08070F"), SetDate), QByteArray("08070F"));
    QCOMPARE(ReplyData(Ask(panel, GetDate), GetDate), QByteArray("08070F"));
    clock.now += 1'000;
    // The extra second lands on 12:35:58, whether or not the leftover half second is carried.
    QCOMPARE(ReplyData(Ask(panel, GetTime), GetTime), QByteArray("0C233A")); // 12:35:58

    // Midnight turns the date over.
    Ask(panel, SetTime, "173B3B");
    clock.now += 2'000;
    QCOMPARE(ReplyData(Ask(panel, GetTime), GetTime), QByteArray("000001"));
    QCOMPARE(ReplyData(Ask(panel, GetDate), GetDate), QByteArray("080710"));

    // No such time or date: no answer, and the clock is left as it was.
    QVERIFY(Ask(panel, SetTime, "180000").isEmpty());
    QVERIFY(Ask(panel, SetDate, "08021E").isEmpty());
    QCOMPARE(ReplyData(Ask(panel, GetTime), GetTime), QByteArray("000001"));
    QCOMPARE(ReplyData(Ask(panel, GetDate), GetDate), QByteArray("080710"));
    // None of the clock sets above may raise the changed flag.
    QVERIFY(!panel.TakeChanged()); // the clock is not part of the configuration
}

void TestSim::clockIsTheComputersUntilSet() {
    using namespace PanelCommand;
    PanelSimulator panel;
    // The panel is read between two readings of the computer's clock, so its answer must fall
    // inside that window.
    const QDateTime before = QDateTime::currentDateTime();
    const QByteArray date = ReplyData(Ask(panel, GetDate), GetDate);
    const QByteArray time = ReplyData(Ask(panel, GetTime), GetTime);
    const QDateTime after = QDateTime::currentDateTime();
    // The date reply comes before the time reply, giving six bytes: year from 2000, month, day,
    // hour, minute, second.
    const QByteArray bytes = QByteArray::fromHex(date + time);
    QCOMPARE(bytes.size(), 6);
    const QDateTime panelNow(QDate(2000 + bytes[0], bytes[1], bytes[2]),
                             QTime(bytes[3], bytes[4], bytes[5]));
    // One second of slack on each side, because the panel reports whole seconds.
    QVERIFY2(panelNow >= before.addSecs(-1) && panelNow <= after.addSecs(1),
             qPrintable(panelNow.toString(Qt::ISODate)));
}

void TestSim::readFindsRowsHiddenByFilter() {
    PanelSimulator panel;
    TableStore& addresses = panel.project().Tabela;
    // No row matches this filter, so the filtered table shows nothing.
    QVERIFY(addresses.SetFilterExpression("w_systemie = 1"));
    addresses.SetFiltered(true);
    QCOMPARE(addresses.RowCount(), 0);

    const QByteArray reply = Ask(panel, PanelCommand::GetAddress, GetAddressRequest(7));
    // The reply's first four hex characters carry the requested address number, so the panel found
    // row 7 although the filter hides it.
    QCOMPARE(ReplyData(reply, PanelCommand::GetAddress).left(4), QByteArray("0007"));
}

void TestSim::noAnswer_data() {
    using namespace PanelCommand;
    QTest::addColumn<QByteArray>("request");
    const QByteArray getTime = BuildRequestFrame(GetTime, {});
    const QByteArray setZone = BuildRequestFrame(SetZone, "0401" + Hex("STREFA NR 05"));

    QByteArray badCrc = setZone;
    // Changes the last checksum digit, the one just before the closing character. A '0' becomes
    // '1' and anything else becomes '0', so the digit always differs.
    badCrc[badCrc.size() - 2] = badCrc[badCrc.size() - 2] == '0' ? '1' : '0';
    QTest::newRow("bad checksum") << badCrc;
    QByteArray lowerCase = BuildRequestFrame(GetAddress, GetAddressRequest(10));
    lowerCase[8] = 'a'; // ":0504000A...": same byte value, so the checksum still fits
    QTest::newRow("lower-case digit") << lowerCase;
    // BuildFrame puts data after a command that takes none, so the length no longer fits the
    // command.
    QTest::newRow("data too long") << BuildFrame(GetTime, "00");
    QTest::newRow("data too short") << BuildFrame(SetZone, "0401");
    QTest::newRow("wrong header") << QByteArray(getTime).replace(":05", ":06");
    QTest::newRow("no closing") << getTime.left(getTime.size() - 1);
    // Command codes the panel does not know.
    QTest::newRow("code 12") << BuildFrame(12, "0000000000");
    QTest::newRow("code 34") << BuildFrame(34, "");
    // Each of these rows asks for a number one past the highest the panel accepts in that kind.
    QTest::newRow("address 500") << BuildRequestFrame(GetAddress, GetAddressRequest(500));
    QTest::newRow("zone 51") << BuildRequestFrame(GetZone, "32");
    QTest::newRow("device 21") << BuildRequestFrame(GetDevice, "14");
    QTest::newRow("subordinate panel 5") << BuildRequestFrame(GetSubPanel, "04");
    QTest::newRow("limit 4") << BuildRequestFrame(GetLimit, "04");
    QTest::newRow("set limit 4") << BuildRequestFrame(SetLimit, "040100");
    QTest::newRow("set zone 51") << BuildRequestFrame(SetZone, "3200" + Hex("STREFA NR 51"));
    // Address type 3 lies outside the types the panel accepts.
    QTest::newRow("set address type 3")
        << BuildRequestFrame(SetAddress, "00070332" + Hex("ADRES NR 007"));
    QTest::newRow("set staff at 24:00") << BuildRequestFrame(SetStaff, "03180000");
    QTest::newRow("password level 1") << BuildRequestFrame(SetPassword, "0131323030");
    QTest::newRow("password level 5") << BuildRequestFrame(SetPassword, "0531323030");
    QTest::newRow("password letter") << BuildRequestFrame(SetPassword, "0231413030");
}

void TestSim::noAnswer() {
    QFETCH(QByteArray, request);
    PanelSimulator panel;
    const QByteArray fileBefore = FormatProjectFile(panel.project());
    // Every request in the data set must get no reply at all, not even an error frame.
    QCOMPARE(panel.Answer(request), QByteArray());
    QVERIFY(!panel.TakeChanged());
    // The full project text must be unchanged, so a rejected request leaves no partial write
    // behind.
    QCOMPARE(FormatProjectFile(panel.project()), fileBefore);
}

void TestSim::changedOnlyWhenConfigurationChanges() {
    using namespace PanelCommand;
    PanelSimulator panel;
    const QByteArray zone = "0401" + Hex("STREFA NR 05");
    QVERIFY(panel.project().Strefy.Locate(5));
    // Encodes the zone-5 row the table now points at, giving the exact record the panel already
    // holds.
    const QByteArray defaultZone = EncodeZone(panel.project().Strefy);

    QVERIFY(!Ask(panel, SetZone, defaultZone).isEmpty());
    // A set that matches the stored record still gets its echo but marks nothing changed.
    QVERIFY(!panel.TakeChanged()); // the panel held that already
    QVERIFY(!Ask(panel, SetZone, zone).isEmpty());
    QVERIFY(panel.TakeChanged());
    // TakeChanged clears the flag as it reports it, so a second call returns false.
    QVERIFY(!panel.TakeChanged()); // taken
    QVERIFY(!Ask(panel, SetZone, zone).isEmpty());
    QVERIFY(!panel.TakeChanged());
    QVERIFY(!Ask(panel, GetZone, GetZoneRequest(5)).isEmpty());
    QVERIFY(!panel.TakeChanged());
    // A password set equal to the one held leaves the flag down, as with zones.
    QVERIFY(!Ask(panel, SetPassword, "0231313030").isEmpty()); // "11", the default
    QVERIFY(!panel.TakeChanged());
    QVERIFY(!Ask(panel, SetPassword, "0239393030").isEmpty());
    QVERIFY(panel.TakeChanged());
}

void TestSim::faultPicksReplies_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("after");
    // Replies are counted in order. A count of 0 spoils every reply after the first `after` good
    // ones, and a count N spoils only N of them.
    QTest::addColumn<QString>("pattern"); // per reply: g good, x spoiled
    QTest::newRow("all") << 0 << 0 << "xxxxxx";
    QTest::newRow("first two") << 2 << 0 << "xxgggg";
    QTest::newRow("all after three") << 0 << 3 << "gggxxx";
    QTest::newRow("one after two") << 1 << 2 << "ggxggg";
    QTest::newRow("two after one") << 2 << 1 << "gxxggg";
}

void TestSim::faultPicksReplies() {
    QFETCH(int, count);
    QFETCH(int, after);
    QFETCH(QString, pattern);
    const QByteArray good = BuildFrame(PanelCommand::GetTime, "0C2238");
    // A fresh policy is made for each kind, because the policy counts the replies it has seen.
    for (FaultKind kind : {FaultKind::Silent, FaultKind::BadCrc, FaultKind::WrongEcho,
                           FaultKind::Noise, FaultKind::HangUp}) {
        FaultPolicy policy(kind, count, after);
        QString seen;
        for (int i = 0; i < pattern.size(); ++i) {
            const FaultAction action = policy.Apply(good);
            // A reply counts as good only when it is sent and its bytes equal the good frame.
            // Silence, hang-up or changed bytes count as spoiled.
            seen += action.kind == FaultAction::Send && action.bytes == good ? u'g' : u'x';
        }
        QCOMPARE(seen, pattern);
    }
    // With no fault the good frame goes out as it was.
    FaultPolicy none(FaultKind::None, count, after);
    QCOMPARE(none.Apply(good).bytes, good);
}

void TestSim::spoiledRepliesAreRejected_data() {
    using namespace PanelCommand;
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("requestData");
    QTest::addColumn<QByteArray>("replyData");
    struct Sample {
        const char* name;
        quint8 command;
        QByteArray request;
        QByteArray reply;
    };
    const Sample samples[] = {
        {"SetZone", SetZone, "0401" + Hex("STREFA NR 05"), "0401" + Hex("STREFA NR 05")},
        {"SetTime", SetTime, "0C2238", "0C2238"},
        {"SetTime seconds 0", SetTime, "000000", "000000"},
        {"GetTime", GetTime, "", "0C2238"},
        {"GetStaff", GetStaff, "", "03061E00"},
        {"GetDevice", GetDevice, "04", "04000000000000000000000000" + Hex("URZ WY NR 11")},
    };
    // Every fault name is paired with every sample, giving 30 rows.
    for (const char* fault : {"bad-crc", "wrong-echo", "noise", "silent", "hang-up"}) {
        for (const Sample& e : samples) {
            QTest::addRow("%s %s", fault, e.name)
                << QString::fromLatin1(fault) << int(e.command) << e.request << e.reply;
        }
    }
}

void TestSim::spoiledRepliesAreRejected() {
    QFETCH(QString, fault);
    QFETCH(int, command);
    QFETCH(QByteArray, requestData);
    QFETCH(QByteArray, replyData);
    const quint8 code = quint8(command);
    const QByteArray good = BuildFrame(code, replyData);
    const std::optional<FaultKind> kind = FaultKindFromName(fault);
    QVERIFY(kind);
    // A policy built from the kind alone spoils the very first reply, so one Apply is enough.
    const FaultAction action = FaultPolicy(*kind).Apply(good);

    // These two kinds send nothing, so the frame checks below do not apply to them.
    if (*kind == FaultKind::Silent || *kind == FaultKind::HangUp) {
        QCOMPARE(action.kind,
                 *kind == FaultKind::Silent ? FaultAction::Nothing : FaultAction::HangUp);
        QVERIFY(action.bytes.isEmpty());
        return;
    }
    QCOMPARE(action.kind, FaultAction::Send);
    // What the engine would make of the bytes.
    QByteArray rx;
    QByteArray frame;
    // Keeps the last frame completed, as the engine would after feeding it every byte.
    for (char byte : action.bytes) {
        if (AssembleReplyByte(rx, byte)) {
            frame = rx;
        }
    }
    QVERIFY(!frame.isEmpty());
    const ParsedReply parsed = ParseReplyFrame(frame);
    const bool accepted =
        parsed.crcOk && ReplyMatches(code, requestData, parsed.replyCommand, parsed.replyData);

    switch (*kind) {
    case FaultKind::BadCrc:
        QVERIFY(!parsed.crcOk);
        // Only the checksum is spoiled; the command and data still read back intact.
        QCOMPARE(parsed.replyCommand, code);
        QCOMPARE(parsed.replyData, replyData);
        break;
    case FaultKind::WrongEcho:
        QVERIFY(parsed.crcOk);
        // The checksum is sound, but the reply fails the match against the request.
        QVERIFY(!accepted);
        break;
    case FaultKind::Noise: {
        // Junk before a sound reply: the reply still gets through.
        QVERIFY(action.bytes.size() > good.size());
        const QByteArray junk = action.bytes.left(action.bytes.size() - good.size());
        // The junk holds neither ':' nor ';', so it cannot open or close a frame before the real
        // reply.
        QVERIFY(!junk.contains(':') && !junk.contains(';'));
        QCOMPARE(frame, good);
        QVERIFY(accepted);
        break;
    }
    default:
        QFAIL("unexpected fault");
    }
}

// ---- the program ----------------------------------------------------------------------

void TestSim::programEchoesAndSaves() {
    QTemporaryDir dir;
    const QString linkPath = dir.filePath(QStringLiteral("panel"));
    const QString savePath = dir.filePath(QStringLiteral("panel.prc"));
    const QString logPath = dir.filePath(QStringLiteral("panel.log"));
    // A stale link from an earlier run is replaced.
    QVERIFY(QFile::link(QStringLiteral("/nonexistent"), linkPath));
    SimProcess sim({"--link", linkPath, "--save", savePath, "--log", logPath});
    QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
    // The link must lead to the pseudo-terminal the program opened.
    QCOMPARE(QFile::symLinkTarget(linkPath), sim.PortPath());
    // Nothing is saved until a configuration change arrives.
    QVERIFY(!QFile::exists(savePath)); // nothing changed yet

    SerialLink link;
    link.OpenConnection(linkPath);
    QVERIFY2(link.Connected(), qPrintable(link.ErrorText()));
    const QByteArray data = "0205" + Hex(kOddName); // zone 3, type 1, blocked
    const QByteArray reply = Exchange(link, BuildRequestFrame(PanelCommand::SetZone, data));
    // The echo is the request's data under a reply frame, byte for byte.
    QCOMPARE(reply, BuildFrame(PanelCommand::SetZone, data));

    // The file is written before the echo goes out.
    QFile file(savePath);
    // The file can be read as soon as the echo has arrived, because the program saves before it
    // replies.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const ParseOutcome outcome = ParseProjectFile(file.readAll());
    QVERIFY2(outcome.data, qPrintable(outcome.reason));
    bool found = false;
    // Searches the zones parsed from the saved file for number 3. If it were missing, `found`
    // would stay false.
    for (const auto& zone : outcome.data->zones) {
        if (zone.nr_str == 3) {
            found = true;
            QCOMPARE(zone.nazwa_strefy, kOddName);
            QCOMPARE(zone.typ_str, 1);
            QCOMPARE(zone.blok_str, 1);
        }
    }
    QVERIFY(found);

    link.CloseConnection();
    // Stop must end the program with exit code 0.
    QCOMPARE(sim.Stop(), 0);
    QVERIFY(!QFileInfo(linkPath).isSymLink()); // removed on SIGTERM
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray logText = log.readAll();
    // Each log line carries the full frame after " RX " or " TX ", so both directions of the
    // exchange can be found.
    QVERIFY(logText.contains(" RX " + BuildRequestFrame(PanelCommand::SetZone, data)));
    QVERIFY(logText.contains(" TX " + reply));
}

void TestSim::programStartsFromProjectFile() {
    QTemporaryDir dir;
    const QString projectPath = dir.filePath(QStringLiteral("start.prc"));
    Project project;
    TableStore& zones = project.Strefy;
    // Edit, SetText, SetInteger and Post are used in that order to change a row. Post must succeed
    // before the row is encoded.
    QVERIFY(zones.Locate(7) && zones.Edit());
    zones.SetText(Strefy::nazwa_strefy, "KOT\xA3OWNIA");
    zones.SetInteger(Strefy::blok_str, 1);
    QVERIFY(zones.Post());
    // The row is located again after Post, so EncodeZone encodes zone 7 as stored.
    QVERIFY(zones.Locate(7));
    const QByteArray zone7 = EncodeZone(zones);
    // The write is expected to return false on success, as the negated check shows.
    QVERIFY(!WriteFileAtomically(projectPath, FormatProjectFile(project)));

    SimProcess sim({"--project", projectPath});
    QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
    SerialLink link;
    link.OpenConnection(sim.PortPath());
    QVERIFY2(link.Connected(), qPrintable(link.ErrorText()));
    const QByteArray reply =
        Exchange(link, BuildRequestFrame(PanelCommand::GetZone, GetZoneRequest(7)));
    // The program must load the project file at start, so its zone 7 matches the locally encoded
    // record.
    QCOMPARE(ReplyData(reply, PanelCommand::GetZone), zone7);
}

void TestSim::programPacesReplies() {
    // The program is started with no --link, so the port is reached at the path SimProcess
    // reports.
    SimProcess sim({"--pace"});
    QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
    SerialLink link;
    link.OpenConnection(sim.PortPath());
    QVERIFY2(link.Connected(), qPrintable(link.ErrorText()));

    // The longest reply: 12 bytes out, 60 back, 75 ms at 9600 baud.
    const QByteArray request = BuildRequestFrame(PanelCommand::GetDevice, GetDeviceRequest(1));
    QElapsedTimer timer;
    timer.start();
    const QByteArray reply = Exchange(link, request);
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(reply.size(), 60);
    // At 10 bits a byte: (12 + 60) × 10 × 1000 / 9600 = 75 ms. An unpaced reply would usually
    // arrive well under this.
    const qint64 lineTime = (request.size() + reply.size()) * 10 * 1000 / 9600;
    QVERIFY2(elapsed >= lineTime, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
}

void TestSim::programHangsUp() {
    QTemporaryDir dir;
    const QString linkPath = dir.filePath(QStringLiteral("panel"));
    // "--fault-after 1" lets the first reply through and hangs up on the next request.
    SimProcess sim({"--link", linkPath, "--fault", "hang-up", "--fault-after", "1"});
    QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
    SerialLink link;
    link.OpenConnection(linkPath);
    QVERIFY2(link.Connected(), qPrintable(link.ErrorText()));
    const QByteArray getTime = BuildRequestFrame(PanelCommand::GetTime, {});
    // The first exchange must succeed before the fault starts.
    QVERIFY(!Exchange(link, getTime).isEmpty());

    // The second request ends the line: the link notices and goes quiet.
    link.WriteComm(getTime);
    // Polls for up to 3 s, because the link only notices the hang-up once the event loop runs.
    QTRY_VERIFY_WITH_TIMEOUT(!link.Connected(), 3000);
    QVERIFY(sim.WaitForExit());
    QCOMPARE(sim.Process().exitCode(), 0);
    // The program removes its link on a hang-up as it does on SIGTERM.
    QVERIFY(!QFileInfo(linkPath).isSymLink());
    char byte;
    // After the hang-up, a read returns 0 bytes.
    QCOMPARE(link.ReadComm(&byte, 1), 0);
}

void TestSim::programRejectsBadCommandLines_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // The rows fall into three groups: command-line errors exit with 64, project problems with 65,
    // and a link path that is an ordinary file with 73.
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 64;
    QTest::newRow("argument") << QStringList{"extra"} << 64;
    QTest::newRow("unknown fault") << QStringList{"--fault", "slow"} << 64;
    QTest::newRow("negative count") << QStringList{"--fault-count", "-1"} << 64;
    QTest::newRow("count not a number") << QStringList{"--fault-after", "two"} << 64;
    QTest::newRow("missing value") << QStringList{"--save"} << 64;
    QTest::newRow("missing project") << QStringList{"--project", "/nonexistent/x.prc"} << 65;
    // "@broken" and "@file" stand for paths in the test's own temporary directory. They are only
    // known when the test runs, so the test replaces them there.
    QTest::newRow("rejected project") << QStringList{"--project", "@broken"} << 65;
    QTest::newRow("link over a file") << QStringList{"--link", "@file"} << 73;
}

void TestSim::programRejectsBadCommandLines() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.prc"));
    const QString plainFile = dir.filePath(QStringLiteral("file"));
    for (const QString& path : {broken, plainFile}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Both files get the same text. The project parser must reject it, and the program must
        // leave the plain file untouched.
        file.write("#ver:1.7\r\n00:40\r\n");
    }
    arguments.replaceInStrings(QStringLiteral("@broken"), broken);
    arguments.replaceInStrings(QStringLiteral("@file"), plainFile);

    QProcess process;
    // The program is started directly through QProcess, not SimProcess, so the test sees its raw
    // exit code and output.
    process.start(SimProcess::Executable(), arguments);
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    QVERIFY(process.readAllStandardOutput().isEmpty()); // no terminal was offered
    QVERIFY(!process.readAllStandardError().isEmpty());

    QFile file(plainFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Even with "--link" aimed at this file, its contents must be unchanged.
    QCOMPARE(file.readAll(), QByteArray("#ver:1.7\r\n00:40\r\n"));
}

QTEST_GUILESS_MAIN(TestSim)
#include "test_sim.moc"
