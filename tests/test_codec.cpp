/*
 * Tests the panel codec: encoders that turn project values into hex request data, the framing of
 * requests, the check and decoding of panel replies into the project, and the one record each
 * table has. The helpers fill table rows through text assignments such as "nr_str=12" and turn the
 * whole project into a list of text lines (Snapshot), so a decode can be checked by comparing
 * lists taken before and after it. Cases that depend on the time install a TestClock, which fixes
 * the computer's clock and moves it on when told to. Each test slot takes its rows from the _data
 * slot of the same name.
 */
#include "codec.h"
#include "frame.h"
#include "model.h"
#include "paneltable.h"
#include "projecttesting.h"

#include <QTest>

// These registrations let TableId and RowSearch be used as QTest columns and read back with
// QFETCH.
Q_DECLARE_METATYPE(TableId)
Q_DECLARE_METATYPE(RowSearch)

namespace {

// Hex text written with blanks between the bytes for readability.
QByteArray Hex(const char* spaced) {
    // Every blank is removed, so Hex("01 2C") gives the four characters "012C", as request and
    // reply data carry them.
    return QByteArray(spaced).replace(' ', "");
}

// The hex text of a name's bytes, as a frame carries it.
QByteArray NameHex(const QByteArray& name) {
    // Upper case, because the reply check refuses lower-case hex (see "time lower-case" in
    // replyValueValid).
    return name.toHex().toUpper();
}

// Assignments "field=value" written through the store's text conversion.
bool Assign(TableStore& table, const QByteArrayList& assignments) {
    // Stops at the first assignment that fails, so later assignments are never tried once one is
    // refused.
    for (const QByteArray& assignment : assignments) {
        // The text is split at the first '=', so a value may be empty ("nazwa_adr=") and may hold
        // colons ("czas_t_d=00:01:30").
        const qsizetype eq = assignment.indexOf('=');
        // FieldIndex gives a negative index for a name the table does not have; the assignment
        // then counts as failed instead of writing to some other field.
        const int field = table.FieldIndex(assignment.left(eq));
        if (field < 0 || !table.SetText(field, assignment.mid(eq + 1))) {
            return false;
        }
    }
    return true;
}

// Makes the row with the key current, looking through the whole table.
bool GoTo(TableStore& table, int key) {
    // With filtering on, Locate could miss a row the filter hides. The table is left unfiltered
    // afterwards, which is why rowSearch turns its filter back on after each call.
    table.SetFiltered(false);
    return table.Locate(key);
}

bool SetRow(TableStore& table, int key, const QByteArrayList& assignments) {
    // Short-circuit order matters: Post runs only when the row was found, opened for editing and
    // every assignment was taken. With no assignments the row is still edited and posted
    // unchanged.
    return GoTo(table, key) && table.Edit() && Assign(table, assignments) && table.Post();
}

// Shadows the codec's EncodeRow with a version that first finds the row by key; the codec's
// function encodes whatever row the store currently holds.
QByteArray EncodeRow(Project& project, TableId table, int key) {
    TableStore& store = project.Table(table);
    if (!GoTo(store, key)) {
        // This marker is not empty, so a missing row can never pass for an encoding the codec
        // refused, which tests see as empty data.
        return "row not found";
    }
    return ::EncodeRow(table, store);
}

// The computer's time at which Snapshot reads the panel's clock, which runs on: the same
// reading whenever it is taken.
const QDateTime kSnapshotInstant(QDate(2026, 3, 14), QTime(10, 0, 0));

// Everything a reply could change, as text: the global settings and every stored cell.
QByteArrayList Snapshot(const Project& project) {
    const GlobalSettings& g = project.globals;
    // The panel's clock runs on from the moment it was set, so it is read at a fixed instant to
    // give the same text on every call.
    const QDateTime clock = g.panelClock.At(kSnapshotInstant);
    // The first nine entries are fixed: 0 time, 1 date, 2 staff, 3 automatic change, 4 change
    // time, then 5 to 8 the four limits appended below and 9 the staff-settings state;
    // decodeGlobals patches entries by these positions.
    QByteArrayList parts{clock.time().toString().toLatin1(),
                         clock.date().toString(Qt::ISODate).toLatin1(),
                         g.staffPresent ? "present" : "absent", g.autoChange ? "auto" : "manual",
                         g.autoChangeTime.toString().toLatin1()};
    for (int which = 0; which < 4; ++which) {
        parts.append(g.Limit(which).toString("HH:mm:ss.zzz").toLatin1());
    }
    // Entry 9 reads "held" when the staff settings are known, or "not in file " followed by the
    // recorded text otherwise.
    parts.append(g.staffSettingsAbsentFrom ? "not in file " + *g.staffSettingsAbsentFrom : "held");
    // Every table and every row is included, so a decode that writes anywhere it should not
    // changes the list.
    for (TableId table : kAllTables) {
        project.Table(table).ForEachRowInOrder([&](const Row& row) {
            QByteArray line;
            for (const Cell& cell : row) {
                // A null cell is written as "null", so it never compares equal to a cell holding 0
                // with empty text.
                line += cell.isNull ? "null" : QByteArray::number(cell.number) + "/" + cell.text;
                line += '|';
            }
            parts.append(line);
        });
    }
    return parts;
}

} // namespace

// Test slots declared here and defined below; each _data slot fills a table that QTest runs its
// partner slot on, once per row.
class TestCodec : public QObject {
    Q_OBJECT

  private slots:
    void encodeTime_data();
    void encodeTime();
    void encodeDate_data();
    void encodeDate();
    void encodeLimit_data();
    void encodeLimit();
    void encodeStaff_data();
    void encodeStaff();
    void encodePassword_data();
    void encodePassword();
    void encodeRow_data();
    void encodeRow();
    void encodersRefuseValuesOutsideTheirFields_data();
    void encodersRefuseValuesOutsideTheirFields();
    void requestFrames_data();
    void requestFrames();
    void outOfRangeRequestsGiveNoData_data();
    void outOfRangeRequestsGiveNoData();
    void decodeGlobals_data();
    void decodeGlobals();
    void decodeRow_data();
    void decodeRow();
    void rowSearch_data();
    void rowSearch();
    void replyValueValid_data();
    void replyValueValid();
    void replyItemNumber_data();
    void replyItemNumber();
    void nameBytesSurviveRoundTrip_data();
    void nameBytesSurviveRoundTrip();
    void panelTables_data();
    void panelTables();
};

// ---- encoders -----------------------------------------------------------------------

// The time set, then the computer's clock moved on by `later` ms before the encoding: the
// panel gets the time of the send.
void TestCodec::encodeTime_data() {
    // The three bytes are hour, minute and second as plain binary values, not decimal digits:
    // 23:59:59 gives 17 3B 3B.
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("later");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("09:05:07") << QTime(9, 5, 7) << 0 << Hex("09 05 07");
    QTest::newRow("23:59:59") << QTime(23, 59, 59) << 0 << Hex("17 3B 3B");
    QTest::newRow("midnight") << QTime(0, 0, 0) << 0 << Hex("00 00 00");
    // Milliseconds are cut off, not rounded: 12:34:56.999 gives 56, 0x38.
    QTest::newRow("fraction dropped") << QTime(12, 34, 56, 999) << 0 << Hex("0C 22 38");
    // 09:05:07 plus 20 s is 09:05:27, and 27 is 0x1B.
    QTest::newRow("20 s later") << QTime(9, 5, 7) << 20000 << Hex("09 05 1B");
    // 284 s is 4 min 44 s, so 09:05:07 becomes 09:09:51, which is 09 09 33.
    QTest::newRow("4 min 44 s later") << QTime(9, 5, 7) << 284000 << Hex("09 09 33");
    // 23:59:50 plus 15.5 s is 00:00:05.5, which the panel gets as 00 00 05.
    QTest::newRow("past midnight") << QTime(23, 59, 50) << 15500 << Hex("00 00 05");
}

void TestCodec::encodeTime() {
    QFETCH(QTime, time);
    QFETCH(int, later);
    QFETCH(QByteArray, expected);
    // The computer's clock starts 300 ms past the full second, so a send moved on by a whole
    // number of seconds still carries a fraction that must be dropped.
    TestClock clock(QDateTime(QDate(2026, 3, 14), QTime(10, 0, 0, 300)));
    Project p;
    // The time is set while the clock is at its start; Advance then moves both the computer's
    // clock and the panel's clock, which runs on from it.
    p.globals.panelClock.SetTime(time);
    clock.Advance(later);
    QCOMPARE(EncodeTime(p), expected);
}

void TestCodec::encodeDate_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("later");
    QTest::addColumn<QByteArray>("expected");
    // The year goes out as two digits, the year modulo 100: 2008 gives 08 and 2099 gives 0x63.
    QTest::newRow("15 July 2008") << QDate(2008, 7, 15) << 0 << Hex("08 07 0F");
    QTest::newRow("31 December 2099") << QDate(2099, 12, 31) << 0 << Hex("63 0C 1F");
    // 2100 becomes 00, the same byte as 2000.
    QTest::newRow("1 January 2100") << QDate(2100, 1, 1) << 0 << Hex("00 01 01");
    QTest::newRow("the day after, past midnight")
        << QDate(2099, 12, 31) << 15000 << Hex("00 01 01");
}

void TestCodec::encodeDate() {
    QFETCH(QDate, date);
    QFETCH(int, later);
    QFETCH(QByteArray, expected);
    // Starting ten seconds before midnight, a 15 s delay carries the date into the next day, so 31
    // December 2099 goes out as 1 January 2100.
    TestClock clock(QDateTime(QDate(2026, 3, 14), QTime(23, 59, 50)));
    Project p;
    p.globals.panelClock.SetDate(date);
    clock.Advance(later);
    QCOMPARE(EncodeDate(p), expected);
}

void TestCodec::encodeLimit_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QTime>("limit");
    QTest::addColumn<QByteArray>("expected");
    // The first byte names the limit, 0 TAR to 3 TSA, followed by minutes and seconds: TAR 00:40
    // gives 00 00 28.
    QTest::newRow("TAR 00:40") << 0 << QTime(0, 0, 40) << Hex("00 00 28");
    QTest::newRow("TP 39:50") << 1 << QTime(0, 39, 50) << Hex("01 27 32");
    QTest::newRow("TS 01:30") << 2 << QTime(0, 1, 30) << Hex("02 01 1E");
    QTest::newRow("TSA 02:00") << 3 << QTime(0, 2, 0) << Hex("03 02 00");
    // Only minutes and seconds fit: 01:02:10 goes out as 02 0A and the hour is lost.
    QTest::newRow("hour not sent") << 3 << QTime(1, 2, 10) << Hex("03 02 0A");
    // Limit numbers outside 0 to 3 give no data at all.
    QTest::newRow("no limit 4") << 4 << QTime(0, 2, 0) << QByteArray();
    QTest::newRow("no limit -1") << -1 << QTime(0, 2, 0) << QByteArray();
}

void TestCodec::encodeLimit() {
    QFETCH(int, which);
    QFETCH(QTime, limit);
    QFETCH(QByteArray, expected);
    Project p;
    // Only the four limits are written; the out-of-range rows pass the unchanged project straight
    // to the encoder.
    if (which >= 0 && which <= 3) {
        p.globals.Limit(which) = limit;
    }
    QCOMPARE(EncodeLimit(p, which), expected);
}

void TestCodec::encodeStaff_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("autoChange");
    QTest::addColumn<QTime>("changeTime");
    QTest::addColumn<QByteArray>("expected");
    // The first byte carries the two switches, 02 for staff present and 01 for automatic change,
    // so both give 03; the change time follows as hour, minute, second.
    QTest::newRow("present, automatic, 06:30")
        << true << true << QTime(6, 30, 0) << Hex("03 06 1E 00");
    QTest::newRow("all off") << false << false << QTime(0, 0, 0) << Hex("00 00 00 00");
    QTest::newRow("present only") << true << false << QTime(23, 59, 59) << Hex("02 17 3B 3B");
    QTest::newRow("automatic only") << false << true << QTime(0, 0, 1) << Hex("01 00 00 01");
}

void TestCodec::encodeStaff() {
    QFETCH(bool, present);
    QFETCH(bool, autoChange);
    QFETCH(QTime, changeTime);
    QFETCH(QByteArray, expected);
    Project p;
    p.globals.staffPresent = present;
    p.globals.autoChange = autoChange;
    p.globals.autoChangeTime = changeTime;
    QCOMPARE(EncodeStaff(p), expected);
}

void TestCodec::encodePassword_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("expected");
    // The level byte comes first, then four ASCII characters; positions the password does not fill
    // are sent as '0', 0x30.
    QTest::newRow("level 2, two digits") << 2 << QByteArray("47") << Hex("02 34 37 30 30");
    // A blank is kept as 0x20 in its place, not replaced by '0'.
    QTest::newRow("level 2, blank position") << 2 << QByteArray(" 7") << Hex("02 20 37 30 30");
    QTest::newRow("level 3, three digits") << 3 << QByteArray("905") << Hex("03 39 30 35 30");
    QTest::newRow("level 4, four digits") << 4 << QByteArray("1234") << Hex("04 31 32 33 34");
    QTest::newRow("level 4, blank last") << 4 << QByteArray("123 ") << Hex("04 31 32 33 20");
    // A password shorter than its level's length is padded the same way: "12" at level 4 gives 31
    // 32 30 30.
    QTest::newRow("shorter than its level") << 4 << QByteArray("12") << Hex("04 31 32 30 30");
    // An empty password gives four '0' characters.
    QTest::newRow("empty") << 3 << QByteArray() << Hex("03 30 30 30 30");
    // The panel refuses anything but digits and blanks, and a password longer than its
    // level's field: such a password is not encoded at all.
    QTest::newRow("longer than four") << 4 << QByteArray("123456") << QByteArray();
    // Level 2 allows two characters, level 3 three and level 4 four; one more makes the encoding
    // empty.
    QTest::newRow("level 2, three digits") << 2 << QByteArray("123") << QByteArray();
    QTest::newRow("level 3, a letter") << 3 << QByteArray("1a3") << QByteArray();
    QTest::newRow("level 4, a Polish letter") << 4 << QByteArray("12\xb9") << QByteArray();
    QTest::newRow("level 2, an underscore") << 2 << QByteArray("1_") << QByteArray();
    QTest::newRow("level 4, a tab") << 4 << QByteArray("1\t34") << QByteArray();
    // Only levels 2 to 4 have passwords; others give no data.
    QTest::newRow("level 1") << 1 << QByteArray("11") << QByteArray();
    QTest::newRow("level 5") << 5 << QByteArray("11") << QByteArray();
}

void TestCodec::encodePassword() {
    QFETCH(int, level);
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, expected);
    Project p;
    // The stored password is only set for levels 2 to 4; the other rows give the encoder the
    // untouched project.
    if (level >= 2 && level <= 4) {
        p.globals.Password(level) = password;
    }
    QCOMPARE(EncodePassword(p, level), expected);
}

void TestCodec::encodeRow_data() {
    QTest::addColumn<TableId>("table");
    QTest::addColumn<int>("key");
    QTest::addColumn<QByteArrayList>("assignments");
    QTest::addColumn<QByteArray>("expected");

    // An address record is the number in two bytes, high byte first, then a flags byte, a zone
    // byte and a twelve-byte name. The default zone byte 0x32 is zone 51, which decodeRow shows as
    // "no zone".
    QTest::newRow("default address 7") << TableId::Tabela << 7 << QByteArrayList{}
                                       << Hex("00 07 00 32 41 44 52 45 53 20 4E 52 20 30 30 37");
    // 300 is 0x012C; zone 12 goes out as 0B, one less. The flags byte gathers type, system and
    // block: here 1E.
    QTest::newRow("address 300 in zone 12")
        << TableId::Tabela << 300
        << QByteArrayList{"nr_str=12", "typ_adr=2", "w_systemie=3", "blok_adr=1"}
        << Hex("01 2C 1E 0B 41 44 52 45 53 20 4E 52 20 33 30 30");
    // 499 is 0x01F3 and zone 50 is 0x31. The flags differ from the row above: w_systemie=2 with
    // typ_adr=1 gives 11.
    QTest::newRow("address 499 on loop B in zone 50")
        << TableId::Tabela << 499 << QByteArrayList{"nr_str=50", "typ_adr=1", "w_systemie=2"}
        << Hex("01 F3 11 31 41 44 52 45 53 20 4E 52 20 34 39 39");
    // Names shorter than twelve characters are padded with blanks, 0x20.
    QTest::newRow("name of four characters")
        << TableId::Tabela << 0 << QByteArrayList{"nazwa_adr=HALL"}
        << Hex("00 00 00 32 48 41 4C 4C 20 20 20 20 20 20 20 20");
    QTest::newRow("empty name") << TableId::Tabela << 1 << QByteArrayList{"nazwa_adr="}
                                << Hex("00 01 00 32 20 20 20 20 20 20 20 20 20 20 20 20");
    // A type that is not a number is taken as 0, so the flags byte 08 comes from w_systemie=1
    // alone.
    QTest::newRow("code that is not a number counts as 0")
        << TableId::Tabela << 2 << QByteArrayList{"typ_adr=x", "w_systemie=1"}
        << Hex("00 02 08 32 41 44 52 45 53 20 4E 52 20 30 30 32");

    // A zone record is the zone number less one, a flags byte and a twelve-byte name.
    QTest::newRow("default zone 5") << TableId::Strefy << 5 << QByteArrayList{}
                                    << Hex("04 00 53 54 52 45 46 41 20 4E 52 20 30 35");
    // Type 1 and blocked together give flags 05.
    QTest::newRow("zone 50 of type 1, blocked")
        << TableId::Strefy << 50 << QByteArrayList{"typ_str=1", "blok_str=1"}
        << Hex("31 05 53 54 52 45 46 41 20 4E 52 20 35 30");

    // A device record is the device number less one, two code bytes, the delay's minutes and
    // seconds, four element numbers of two bytes each, then a twelve-byte name. Its default name
    // need not match its number: device 5 carries "URZ WY NR 11".
    QTest::newRow("default device 5") << TableId::MUW << 5 << QByteArrayList{}
                                      << Hex("04 00 11 00 00 00 00 00 00 00 00 00 00 "
                                             "55 52 5A 20 57 59 20 4E 52 20 31 31");
    // 00:01:30 gives 01 1E; element 1007 is 0x03EF and element 212 is 0x00D4; unused element slots
    // stay 00 00.
    QTest::newRow("device 1 fully set")
        << TableId::MUW << 1
        << QByteArrayList{"w_systemie=1", "styki=1",           "test_petli=1",  "zalaczanie=7",
                          "wylaczanie=0", "czas_t_d=00:01:30", "el_zal_1=1007", "el_zal_2=212"}
        << Hex("00 0D 38 01 1E 03 EF 00 D4 00 00 00 00 "
               "55 52 5A 20 57 59 20 4E 52 20 30 31");
    // Device 20 is 0x13; 00:39:50 gives 27 32, 249 is 0x00F9 and 1499 is 0x05DB.
    QTest::newRow("device 20, last elements, STOP")
        << TableId::MUW << 20
        << QByteArrayList{"wyl_stop=1", "zalaczanie=4", "czas_t_d=00:39:50", "el_zal_3=249",
                          "el_zal_4=1499"}
        << Hex("13 02 20 27 32 00 00 00 00 00 F9 05 DB "
               "55 52 5A 20 57 59 20 4E 52 20 34 34");

    // A subordinate panel record is its number less one, then the in-system byte.
    QTest::newRow("subordinate panel 1 in the system")
        << TableId::CP << 1 << QByteArrayList{"w_systemie=1"} << Hex("00 01");
    QTest::newRow("subordinate panel 4") << TableId::CP << 4 << QByteArrayList{} << Hex("03 00");
}

void TestCodec::encodeRow() {
    QFETCH(TableId, table);
    QFETCH(int, key);
    QFETCH(QByteArrayList, assignments);
    QFETCH(QByteArray, expected);
    Project p;
    QVERIFY(SetRow(p.Table(table), key, assignments));
    QCOMPARE(EncodeRow(p, table, key), expected);
}

// A value outside its field's codes would land in a neighbouring field of the panel (or
// be refused by it): the row gives no request data, so its job puts nothing on the line.
void TestCodec::encodersRefuseValuesOutsideTheirFields_data() {
    QTest::addColumn<TableId>("table");
    QTest::addColumn<int>("key");
    QTest::addColumn<QByteArray>("assignment");
    // Each row is named after its assignment, so a failure shows which value got through.
    auto row = [](TableId table, int key, const char* assignment) {
        QTest::addRow("%s", assignment) << table << key << QByteArray(assignment);
    };
    // The limits these rows show: w_systemie 0 to 3 for addresses, blok_adr 0 or 1, typ_adr 0 to
    // 2, zone 1 to 51.
    row(TableId::Tabela, 3, "w_systemie=4");
    row(TableId::Tabela, 3, "w_systemie=9");
    row(TableId::Tabela, 3, "blok_adr=2");
    row(TableId::Tabela, 3, "blok_adr=5");
    row(TableId::Tabela, 3, "typ_adr=3");
    row(TableId::Tabela, 3, "typ_adr=-1");
    row(TableId::Tabela, 3, "nr_str=0");
    row(TableId::Tabela, 3, "nr_str=52");
    row(TableId::Tabela, 3, "nr_str=77");
    // Zone type and zone block each allow only 0 or 1.
    row(TableId::Strefy, 4, "typ_str=2");
    row(TableId::Strefy, 4, "blok_str=2");
    row(TableId::MUW, 1, "w_systemie=2");
    row(TableId::MUW, 1, "styki=2");
    row(TableId::MUW, 1, "wyl_stop=2");
    row(TableId::MUW, 1, "test_petli=2");
    row(TableId::MUW, 1, "zalaczanie=8");
    row(TableId::MUW, 1, "wylaczanie=2");
    // Elements outside 200 to 249 and 1000 to 1499 are refused; the default 0 is encoded.
    row(TableId::MUW, 1, "el_zal_1=199");
    row(TableId::MUW, 1, "el_zal_2=250");
    row(TableId::MUW, 1, "el_zal_3=999");
    row(TableId::MUW, 1, "el_zal_4=1500");
    row(TableId::CP, 2, "w_systemie=2");
}

void TestCodec::encodersRefuseValuesOutsideTheirFields() {
    QFETCH(TableId, table);
    QFETCH(int, key);
    QFETCH(QByteArray, assignment);
    Project p;
    QVERIFY(!EncodeRow(p, table, key).isEmpty()); // the default row goes out
    // The store accepts the out-of-range value, so only the encoder stands between it and the
    // line.
    QVERIFY(SetRow(p.Table(table), key, {assignment}));
    const QByteArray data = EncodeRow(p, table, key);
    // On failure the data that got through is printed.
    QVERIFY2(data.isEmpty(), data.constData());
}

void TestCodec::requestFrames_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("requestData");
    QTest::addColumn<QByteArray>("frame");

    // One project serves all rows and changes between them: the limit is encoded from its default,
    // 00:40 as the frame shows, before the subordinate panel is changed.
    Project p;
    QTest::newRow("GetLimit TAR") << 10 << GetLimitRequest(0) << QByteArray(":050A00A116;");
    QTest::newRow("GetAddress 7") << 4 << GetAddressRequest(7) << QByteArray(":05040007CF00;");
    QTest::newRow("GetSubPanel 1") << 2 << GetSubPanelRequest(1) << QByteArray(":0502006111;");
    QTest::newRow("SetLimit TAR 00:40") << 9 << EncodeLimit(p, 0) << QByteArray(":050900002882CF;");
    // A failed QVERIFY here stops the data slot, so no row is run on a half-built table.
    QVERIFY(SetRow(p.CP, 1, {"w_systemie=1"}));
    QTest::newRow("SetSubPanel 1 in the system")
        << 1 << EncodeRow(p, TableId::CP, 1) << QByteArray(":05010001CC90;");
    // The item numbers sit in the data unchanged or less one.
    QTest::newRow("GetAddress 300") << 4 << GetAddressRequest(300) << BuildFrame(4, Hex("01 2C"));
    QTest::newRow("GetZone 1") << 6 << GetZoneRequest(1) << BuildFrame(6, Hex("00"));
    QTest::newRow("GetZone 50") << 6 << GetZoneRequest(50) << BuildFrame(6, Hex("31"));
    QTest::newRow("GetDevice 20") << 8 << GetDeviceRequest(20) << BuildFrame(8, Hex("13"));
    QTest::newRow("GetSubPanel 4") << 2 << GetSubPanelRequest(4) << BuildFrame(2, Hex("03"));
    QTest::newRow("GetLimit TSA") << 10 << GetLimitRequest(3) << BuildFrame(10, Hex("03"));
}

void TestCodec::requestFrames() {
    QFETCH(int, command);
    QFETCH(QByteArray, requestData);
    QFETCH(QByteArray, frame);
    // Request data is hex text, so it holds two characters for each byte of the command's request
    // length.
    QCOMPARE(requestData.size(), 2 * RequestLength(command));
    // The first five rows are fixed frames; the rest are checked against BuildFrame, so they test
    // the request data rather than the framing.
    QCOMPARE(BuildRequestFrame(quint8(command), requestData), frame);
}

void TestCodec::outOfRangeRequestsGiveNoData_data() {
    QTest::addColumn<QByteArray>("requestData");
    // The ranges these rows probe: limits 0 to 3, addresses 0 to 499, zones 1 to 50, devices 1 to
    // 20, subordinate panels 1 to 4.
    QTest::newRow("limit 4") << GetLimitRequest(4);
    QTest::newRow("address -1") << GetAddressRequest(-1);
    QTest::newRow("address 500") << GetAddressRequest(500);
    QTest::newRow("zone 0") << GetZoneRequest(0);
    QTest::newRow("zone 51") << GetZoneRequest(51);
    QTest::newRow("device 0") << GetDeviceRequest(0);
    QTest::newRow("device 21") << GetDeviceRequest(21);
    QTest::newRow("subordinate panel 0") << GetSubPanelRequest(0);
    QTest::newRow("subordinate panel 5") << GetSubPanelRequest(5);
}

void TestCodec::outOfRangeRequestsGiveNoData() {
    QFETCH(QByteArray, requestData);
    QVERIFY(requestData.isEmpty());
}

// ---- decoders -----------------------------------------------------------------------

void TestCodec::decodeGlobals_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArrayList>("changes"); // entries of Snapshot that change: "n=value"

    // Snapshot entries: 0 time, 1 date, 2 staff, 3 automatic change, 4 change time,
    // 5-8 TAR, TP, TS, TSA, 9 whether the staff settings are held.
    QTest::newRow("time 12:34:56") << 14 << Hex("0C 22 38") << QByteArrayList{"0=12:34:56"};
    QTest::newRow("time 23:59:59") << 14 << Hex("17 3B 3B") << QByteArrayList{"0=23:59:59"};
    QTest::newRow("date 15 July 2008") << 16 << Hex("08 07 0F") << QByteArrayList{"1=2008-07-15"};
    QTest::newRow("date 29 February 2008")
        << 16 << Hex("08 02 1D") << QByteArrayList{"1=2008-02-29"};
    // 01 30 is 1 min 48 s and is stored as it is, not rounded to any step.
    QTest::newRow("TP 01:48 not snapped")
        << 10 << Hex("01 01 30") << QByteArrayList{"6=00:01:48.000"};
    QTest::newRow("TAR 39:59") << 10 << Hex("00 27 3B") << QByteArrayList{"5=00:39:59.000"};
    QTest::newRow("TSA 00:00") << 10 << Hex("03 00 00") << QByteArrayList{"8=00:00:00.000"};
    // Only the low four bits of the first byte name the limit: 0x12 names limit 2, TS, which is
    // entry 7.
    QTest::newRow("limit named in the low four bits")
        << 10 << Hex("12 05 00") << QByteArrayList{"7=00:05:00.000"};
    // Limit numbers past 3 pass the reply check, but the decoder stores nothing and reports false.
    QTest::newRow("limit 5 changes nothing") << 10 << Hex("05 01 30") << QByteArrayList{};
    QTest::newRow("limit 15 changes nothing") << 10 << Hex("0F 01 30") << QByteArrayList{};
    // The staff settings start present and manual, as an older project file left them:
    // read from the panel, they are held.
    QTest::newRow("staff present, automatic, 06:30:00")
        << 33 << Hex("03 06 1E 00") << QByteArrayList{"3=auto", "4=06:30:00", "9=held"};
    QTest::newRow("staff absent, manual, 00:00:00")
        << 33 << Hex("00 00 00 00") << QByteArrayList{"2=absent", "4=00:00:00", "9=held"};
    QTest::newRow("staff present, manual")
        << 33 << Hex("02 17 3B 3B") << QByteArrayList{"4=23:59:59", "9=held"};
    QTest::newRow("staff absent, automatic")
        << 33 << Hex("01 00 00 01") << QByteArrayList{"2=absent", "3=auto", "4=00:00:01", "9=held"};
}

void TestCodec::decodeGlobals() {
    QFETCH(int, command);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArrayList, changes);
    // The clock stands still at the snapshot's instant: the panel's time read is the time
    // the snapshot shows.
    TestClock clock(kSnapshotInstant);
    Project p;
    // Values no reply above carries, so that every change shows.
    p.globals.panelClock.SetDate(QDate(2001, 1, 1));
    p.globals.panelClock.SetTime(QTime(1, 1, 1));
    p.globals.autoChangeTime = QTime(1, 1, 1);
    p.globals.staffPresent = true;
    p.globals.autoChange = false;
    // Entry 9 starts as "not in file 1.6"; any staff reply turns it into "held".
    p.globals.staffSettingsAbsentFrom = "1.6";
    // Cleared so the last check can tell whether decoding marked the project changed.
    p.ProjectChanged = false;
    QByteArrayList expected = Snapshot(p);
    for (const QByteArray& change : changes) {
        const qsizetype eq = change.indexOf('=');
        // Each change replaces the entry at its position; entries not named keep the starting
        // value.
        expected[change.left(eq).toInt()] = change.mid(eq + 1);
    }

    QVERIFY(ReplyValueValid(quint8(command), reply));
    // A valid reply is stored, except a limit reply naming no limit.
    QCOMPARE(DecodeReply(p, quint8(command), reply, RowSearch::WholeTable), !changes.isEmpty());
    QCOMPARE(Snapshot(p), expected);
    // Storing a reply read from the panel does not count as a change to the project.
    QVERIFY(!p.ProjectChanged);
}

void TestCodec::decodeRow_data() {
    QTest::addColumn<TableId>("table");
    QTest::addColumn<int>("key");
    QTest::addColumn<QByteArrayList>("before");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArrayList>("after");

    // Zone byte 0x32 is stored as zone 51, and every column the reply covers is overwritten,
    // whatever the row held before.
    QTest::newRow("address 7 in no zone")
        << TableId::Tabela << 7
        << QByteArrayList{"nr_str=12", "typ_adr=2", "w_systemie=1", "blok_adr=1", "nazwa_adr=X"}
        << Hex("00 07 00 32 41 44 52 45 53 20 4E 52 20 30 30 37")
        << QByteArrayList{"nr_adr=7",     "nr_str=51",  "typ_adr=0",
                          "w_systemie=0", "blok_adr=0", "nazwa_adr=ADRES NR 007"};
    QTest::newRow("address 300 in zone 12")
        << TableId::Tabela << 300 << QByteArrayList{}
        << Hex("01 2C 1E 0B 41 44 52 45 53 20 4E 52 20 33 30 30")
        << QByteArrayList{"nr_adr=300",   "nr_str=12",  "typ_adr=2",
                          "w_systemie=3", "blok_adr=1", "nazwa_adr=ADRES NR 300"};
    // Flags F1 give typ_adr 1 and w_systemie 2; the top three bits are ignored.
    QTest::newRow("address 499, high flag bits ignored")
        << TableId::Tabela << 499 << QByteArrayList{}
        << Hex("01 F3 F1 00") + NameHex("ABCDEFGHIJKL")
        << QByteArrayList{"nr_str=1", "typ_adr=1", "w_systemie=2", "blok_adr=0",
                          "nazwa_adr=ABCDEFGHIJKL"};
    QTest::newRow("address name keeps trailing blanks")
        << TableId::Tabela << 0 << QByteArrayList{} << Hex("00 00 00 32") + NameHex("AB          ")
        << QByteArrayList{"nazwa_adr=AB          "};
    // Bytes below 0x20 are stored as blanks while 0x7F is kept, so the name stays twelve
    // characters.
    QTest::newRow("address name control bytes stored as blanks")
        << TableId::Tabela << 1 << QByteArrayList{}
        << Hex("00 01 00 32 41 00 42 1F 0A 0D 01 7F 20 43 09 00")
        << QByteArrayList{"nazwa_adr=A B    \x7F C  "};
    // The address table's zone columns keep the text they show; only the address's own columns are
    // written.
    QTest::newRow("address does not write the zone columns")
        << TableId::Tabela << 8 << QByteArrayList{} << Hex("00 08 00 04") + NameHex("ADRES NR 008")
        << QByteArrayList{"nr_str=5", "nazwa_strefy=------------", "typ_str=----", "zdef_str=---",
                          "blok_str=---"};

    // The zone's zdef_str is reset to 0 and its old name replaced.
    QTest::newRow("zone 5 blocked, type 1")
        << TableId::Strefy << 5 << QByteArrayList{"zdef_str=1", "nazwa_strefy=OLD"}
        << Hex("04 05 53 54 52 45 46 41 20 4E 52 20 30 35")
        << QByteArrayList{"nr_str=5", "typ_str=1", "blok_str=1", "zdef_str=0",
                          "nazwa_strefy=STREFA NR 05"};
    QTest::newRow("zone 50 unblocked, type 0")
        << TableId::Strefy << 50 << QByteArrayList{"typ_str=1", "blok_str=1"}
        << Hex("31 00") + NameHex("Z\x01"
                                  "5")
                              .append(QByteArray("20").repeated(9))
        << QByteArrayList{"nr_str=50", "typ_str=0", "blok_str=0", "nazwa_strefy=Z 5         "};

    QTest::newRow("device 1 fully set")
        << TableId::MUW << 1 << QByteArrayList{}
        << Hex("00 0D 38 01 1E 03 EF 00 D4 00 00 00 00 55 52 5A 20 57 59 20 4E 52 20 30 31")
        << QByteArrayList{"nr_uw=1",
                          "w_systemie=1",
                          "styki=1",
                          "wyl_stop=0",
                          "test_petli=1",
                          "zalaczanie=7",
                          "wylaczanie=0",
                          "czas_t_d=00:01:30",
                          "el_zal_1=1007",
                          "el_zal_2=212",
                          "el_zal_3=0",
                          "el_zal_4=0",
                          "nazwa_uw=URZ WY NR 01"};
    // Element slots the reply leaves at 00 00 are stored as 0, so element 1000 from before is
    // lost.
    QTest::newRow("device 20, STOP, last elements")
        << TableId::MUW << 20 << QByteArrayList{"w_systemie=1", "el_zal_1=1000"}
        << Hex("13 02 21 27 32 00 00 00 C8 00 F9 05 DB") + NameHex("POMPA       ")
        << QByteArrayList{"w_systemie=0",      "styki=0",       "wyl_stop=1",
                          "test_petli=0",      "zalaczanie=4",  "wylaczanie=1",
                          "czas_t_d=00:39:50", "el_zal_1=0",    "el_zal_2=200",
                          "el_zal_3=249",      "el_zal_4=1499", "nazwa_uw=POMPA       "};
    // For devices 5 and 6 the listed fields end with fixed values, whatever the reply carries in
    // them.
    QTest::newRow("device 5 keeps its fixed outputs")
        << TableId::MUW << 5 << QByteArrayList{}
        << Hex("04 0C 00 00 00 00 00 00 00 00 00 00 00") + NameHex("SYRENA      ")
        << QByteArrayList{"zalaczanie=2", "styki=0", "wylaczanie=1", "w_systemie=1",
                          "nazwa_uw=SYRENA      "};
    QTest::newRow("device 6 keeps its fixed outputs")
        << TableId::MUW << 6 << QByteArrayList{}
        << Hex("05 04 38 00 00 00 00 00 00 00 00 00 00") + NameHex("AWARIA      ")
        << QByteArrayList{"zalaczanie=5", "styki=0", "wylaczanie=1"};

    QTest::newRow("subordinate panel 3 in the system")
        << TableId::CP << 3 << QByteArrayList{} << Hex("02 01")
        << QByteArrayList{"nr_cp=3", "w_systemie=1"};
    QTest::newRow("subordinate panel 1 out of the system")
        << TableId::CP << 1 << QByteArrayList{"w_systemie=1"} << Hex("00 00")
        << QByteArrayList{"nr_cp=1", "w_systemie=0"};
}

void TestCodec::decodeRow() {
    QFETCH(TableId, table);
    QFETCH(int, key);
    QFETCH(QByteArrayList, before);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArrayList, after);
    Project p;
    // Edits are made with the hooks off, so only the decoder's own writes show in the row.
    p.EditHooksEnabled = false; // as during a transfer
    TableStore& store = p.Table(table);
    // The row starts with values that differ from the reply, so each field the decoder overwrites
    // is seen.
    QVERIFY(SetRow(store, key, before));
    const int rows = store.RowCount();

    // The reply is checked and decoded as the reply to the table's get command.
    QVERIFY(ReplyValueValid(PanelTableOf(table).getCommand, reply));
    QVERIFY(PanelTableOf(table).decode(p, reply, RowSearch::WholeTable));

    QVERIFY(GoTo(store, key));
    // Decoding writes the existing row; the table gains no rows.
    QCOMPARE(store.RowCount(), rows);
    for (const QByteArray& expected : after) {
        const qsizetype eq = expected.indexOf('=');
        const int field = store.FieldIndex(expected.left(eq));
        QVERIFY2(field >= 0, expected.constData());
        QCOMPARE(store.AsText(field), expected.mid(eq + 1));
    }
}

void TestCodec::rowSearch_data() {
    QTest::addColumn<TableId>("table");
    QTest::addColumn<QByteArray>("filter");
    QTest::addColumn<QByteArray>("sortIndex");
    QTest::addColumn<RowSearch>("search");
    QTest::addColumn<int>("key");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("written");

    // Address 8 is in the system, address 7 is not; subordinate panel 2 is, 3 is not.
    const QByteArray address7 = Hex("00 07 00 05") + NameHex("NOWY 7      ");
    const QByteArray address8 = Hex("00 08 08 05") + NameHex("NOWY 8      ");
    QTest::newRow("view hides the row")
        << TableId::Tabela << QByteArray("w_systemie <> 0") << QByteArray("i_nr_str")
        << RowSearch::View << 7 << address7 << false;
    QTest::newRow("whole table finds the hidden row")
        << TableId::Tabela << QByteArray("w_systemie <> 0") << QByteArray("i_nr_str")
        << RowSearch::WholeTable << 7 << address7 << true;
    QTest::newRow("view shows the row")
        << TableId::Tabela << QByteArray("w_systemie <> 0") << QByteArray("i_nazwa_adr")
        << RowSearch::View << 8 << address8 << true;
    QTest::newRow("view without a filter")
        << TableId::Tabela << QByteArray() << QByteArray("i_w_systemie") << RowSearch::View << 7
        << address7 << true;
    QTest::newRow("view hides the panel")
        << TableId::CP << QByteArray("w_systemie <> 0") << QByteArray("i_w_systemie")
        << RowSearch::View << 3 << Hex("02 01") << false;
    QTest::newRow("whole table finds the panel")
        << TableId::CP << QByteArray("w_systemie <> 0") << QByteArray("i_nr_cp")
        << RowSearch::WholeTable << 3 << Hex("02 01") << true;
    // Panel 2 is visible, and its reply takes it out of the system; it is still written, though it
    // then leaves the filter.
    QTest::newRow("panel taken out of the view by its reply")
        << TableId::CP << QByteArray("w_systemie <> 0") << QByteArray("i_nr_cp") << RowSearch::View
        << 2 << Hex("01 00") << true;
}

void TestCodec::rowSearch() {
    QFETCH(TableId, table);
    QFETCH(QByteArray, filter);
    QFETCH(QByteArray, sortIndex);
    QFETCH(RowSearch, search);
    QFETCH(int, key);
    QFETCH(QByteArray, reply);
    QFETCH(bool, written);

    Project p;
    p.EditHooksEnabled = false;
    // Set before any index or filter is chosen, while GoTo can still see every row.
    QVERIFY(SetRow(p.Tabela, 8, {"w_systemie=1"}));
    QVERIFY(SetRow(p.CP, 2, {"w_systemie=1"}));
    TableStore& store = p.Table(table);
    QVERIFY(store.SetIndex(sortIndex));
    QVERIFY(store.SetFilterExpression(filter));
    store.SetFiltered(!filter.isEmpty());
    // The encoding before the decode, for the rows that must leave the row unchanged.
    const QByteArray encodedBefore = EncodeRow(p, table, key);
    // EncodeRow went through GoTo, which cleared the filter, so it is turned back on before
    // decoding.
    store.SetFiltered(!filter.isEmpty());
    const QByteArrayList snapshot = Snapshot(p);

    // The search decides where the decoder looks: View only among the rows the filter shows,
    // WholeTable among all.
    QCOMPARE(PanelTableOf(table).decode(p, reply, search), written);
    if (!written) {
        QCOMPARE(Snapshot(p), snapshot);
        // A decode that finds no row leaves the filter as it was.
        QVERIFY(store.Filtered());
        QCOMPARE(EncodeRow(p, table, key), encodedBefore);
        return;
    }
    // After a write the filter is still on only for View with a filter; a whole-table search
    // leaves the table unfiltered.
    QCOMPARE(store.Filtered(), search == RowSearch::View && !filter.isEmpty());
    QCOMPARE(store.IndexName(), sortIndex);
    // Encoding the stored row again gives back the reply byte for byte.
    QCOMPARE(EncodeRow(p, table, key), reply);
    // Counted after EncodeRow has cleared the filter, so this is the full table, which must have
    // the described number of rows.
    QCOMPARE(store.RowCount(), Describe(table).rows);
}

void TestCodec::replyValueValid_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("valid");

    const QByteArray name = NameHex("ADRES NR 007");
    const QByteArray elements = Hex("00 00 00 00 00 00 00 00");

    QTest::newRow("time") << 14 << Hex("0C 22 38") << true;
    // Each reply must be exactly as long as its command's data: the time needs six hex characters.
    QTest::newRow("time short") << 14 << QByteArray("0C223") << false;
    QTest::newRow("time long") << 14 << QByteArray("0C22380") << false;
    QTest::newRow("time empty") << 14 << QByteArray() << false;
    QTest::newRow("time lower-case") << 14 << QByteArray("0c2238") << false;
    QTest::newRow("time not hex") << 14 << QByteArray("0C22G8") << false;
    QTest::newRow("time 23:59:59") << 14 << Hex("17 3B 3B") << true;
    QTest::newRow("hour 24") << 14 << Hex("18 00 00") << false;
    QTest::newRow("minute 60") << 14 << Hex("00 3C 00") << false;
    QTest::newRow("second 60") << 14 << Hex("00 00 3C") << false;

    QTest::newRow("date") << 16 << Hex("08 07 0F") << true;
    QTest::newRow("29 February 2008") << 16 << Hex("08 02 1D") << true;
    // The year is read as 2009, which has no 29 February.
    QTest::newRow("29 February 2009") << 16 << Hex("09 02 1D") << false;
    QTest::newRow("31 April") << 16 << Hex("08 04 1F") << false;
    QTest::newRow("month 0") << 16 << Hex("08 00 01") << false;
    QTest::newRow("month 13") << 16 << Hex("08 0D 01") << false;
    QTest::newRow("day 0") << 16 << Hex("08 07 00") << false;
    QTest::newRow("day 32") << 16 << Hex("08 01 20") << false;

    QTest::newRow("limit 59:59") << 10 << Hex("00 3B 3B") << true;
    QTest::newRow("limit minutes 60") << 10 << Hex("00 3C 00") << false;
    QTest::newRow("limit seconds 60") << 10 << Hex("00 00 3C") << false;
    QTest::newRow("limit number 5") << 10 << Hex("05 01 30") << true;

    QTest::newRow("staff") << 33 << Hex("03 17 3B 3B") << true;
    QTest::newRow("staff hour 24") << 33 << Hex("03 18 00 00") << false;
    QTest::newRow("staff minute 60") << 33 << Hex("03 00 3C 00") << false;
    QTest::newRow("staff second 60") << 33 << Hex("03 00 00 3C") << false;

    // Zone byte 0x32, zone 51, is allowed in an address reply; 0x33 is not.
    QTest::newRow("address 499 in no zone") << 4 << Hex("01 F3 1E 32") + name << true;
    QTest::newRow("address 500") << 4 << Hex("01 F4 00 00") + name << false;
    QTest::newRow("address 65535") << 4 << Hex("FF FF 00 00") + name << false;
    QTest::newRow("address zone byte 51") << 4 << Hex("00 07 00 33") + name << false;
    QTest::newRow("address type 3") << 4 << Hex("00 07 03 00") + name << false;
    // A name of eleven bytes instead of twelve makes the reply invalid.
    QTest::newRow("address short name") << 4 << Hex("00 07 00 00") + name.left(22) << false;

    QTest::newRow("zone 50 type 1 blocked") << 6 << Hex("31 05") + name << true;
    // A zone reply allows numbers up to 0x31, zone 50.
    QTest::newRow("zone byte 50") << 6 << Hex("32 00") + name << false;
    QTest::newRow("zone type 2") << 6 << Hex("00 02") + name << false;
    QTest::newRow("zone type 3") << 6 << Hex("00 07") + name << false;

    QTest::newRow("device 20") << 8 << Hex("13 0F 39 3B 3B") + elements + name << true;
    QTest::newRow("device byte 20") << 8 << Hex("14 00 00 00 00") + elements + name << false;
    QTest::newRow("device switch-off 2") << 8 << Hex("00 00 02 00 00") + elements + name << false;
    QTest::newRow("device switch-off 3") << 8 << Hex("00 00 3B 00 00") + elements + name << false;
    QTest::newRow("device delay minutes 60")
        << 8 << Hex("00 00 00 3C 00") + elements + name << false;
    QTest::newRow("device delay seconds 60")
        << 8 << Hex("00 00 00 00 3C") + elements + name << false;
    // Element codes that are valid: 0, 200 to 249 and 1000 to 1499.
    const struct {
        const char* tag;
        const char* code;
        bool valid;
    } codes[] = {{"element 1", "00 01", false},    {"element 199", "00 C7", false},
                 {"element 200", "00 C8", true},   {"element 249", "00 F9", true},
                 {"element 250", "00 FA", false},  {"element 999", "03 E7", false},
                 {"element 1000", "03 E8", true},  {"element 1499", "05 DB", true},
                 {"element 1500", "05 DC", false}, {"element 65535", "FF FF", false}};
    for (const auto& c : codes) {
        for (int slot = 0; slot < 4; ++slot) {
            QByteArray list = elements;
            // Each element is four hex characters, so slot n starts at character 4n of the
            // eight-byte list.
            list.replace(4 * slot, 4, Hex(c.code));
            QTest::addRow("%s in slot %d", c.tag, slot + 1)
                << 8 << Hex("00 00 00 00 00") + list + name << c.valid;
        }
    }

    QTest::newRow("subordinate panel 4 in the system") << 2 << Hex("03 01") << true;
    QTest::newRow("subordinate panel byte 4") << 2 << Hex("04 00") << false;
    QTest::newRow("subordinate panel w_systemie 2") << 2 << Hex("00 02") << false;

    // A set command's reply is valid when it has the length of that command's data.
    QTest::newRow("echo of SetAddress") << 3 << Hex("00 07 00 32") + name << true;
    QTest::newRow("echo of SetTime") << 13 << Hex("0C 22 3A") << true;
    QTest::newRow("echo of SetPassword") << 11 << Hex("02 31 31 30 30") << true;
    QTest::newRow("echo of wrong length") << 1 << Hex("00") << false;
    // Command codes the codec does not know are never valid.
    QTest::newRow("code 12") << 12 << Hex("00") << false;
    QTest::newRow("code 17") << 17 << QByteArray() << false;
    QTest::newRow("code 34") << 34 << QByteArray() << false;
    QTest::newRow("code 0") << 0 << QByteArray() << false;
}

void TestCodec::replyValueValid() {
    QFETCH(int, command);
    QFETCH(QByteArray, reply);
    QFETCH(bool, valid);
    QCOMPARE(ReplyValueValid(quint8(command), reply), valid);

    // A reply that fails the check must never reach the project, even when handed to
    // its decoder.
    if (valid || IsSetCommand(command)) {
        return;
    }
    Project p;
    const QByteArrayList before = Snapshot(p);
    // The decoder must refuse the reply by itself, without relying on a check made before it.
    const bool written = DecodeReply(p, quint8(command), reply, RowSearch::WholeTable);
    QVERIFY(!written);
    QCOMPARE(Snapshot(p), before);
}

void TestCodec::replyItemNumber_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("number");
    const QByteArray name = NameHex("ADRES NR 007");
    const QByteArray device = Hex("00 00 00 00 00 00 00 00 00 00 00 00") + name;
    // The item number comes from the reply as it would be requested: addresses as they are, zones,
    // devices and subordinate panels plus one.
    QTest::newRow("address 0") << 4 << Hex("00 00 00 32") + name << 0;
    QTest::newRow("address 300") << 4 << Hex("01 2C 00 32") + name << 300;
    QTest::newRow("address 499") << 4 << Hex("01 F3 00 32") + name << 499;
    // Numbers outside the table's range give -1.
    QTest::newRow("address 500") << 4 << Hex("01 F4 00 32") + name << -1;
    QTest::newRow("zone 1") << 6 << Hex("00 00") + name << 1;
    QTest::newRow("zone 50") << 6 << Hex("31 00") + name << 50;
    QTest::newRow("zone byte 50") << 6 << Hex("32 00") + name << -1;
    QTest::newRow("device 1") << 8 << Hex("00") + device << 1;
    QTest::newRow("device 20") << 8 << Hex("13") + device << 20;
    QTest::newRow("device byte 20") << 8 << Hex("14") + device << -1;
    QTest::newRow("subordinate panel 1") << 2 << Hex("00 00") << 1;
    QTest::newRow("subordinate panel 4") << 2 << Hex("03 01") << 4;
    QTest::newRow("subordinate panel byte 4") << 2 << Hex("04 00") << -1;
    QTest::newRow("malformed address") << 4 << QByteArray("0007") << -1;
    // Replies that name no item, and echoes of set commands, give -1 as well.
    QTest::newRow("time") << 14 << Hex("0C 22 38") << -1;
    QTest::newRow("limit") << 10 << Hex("01 00 28") << -1;
    QTest::newRow("echo of SetAddress") << 3 << Hex("00 07 00 32") + name << -1;
    QTest::newRow("echo of SetSubPanel") << 1 << Hex("00 01") << -1;
}

void TestCodec::replyItemNumber() {
    QFETCH(int, command);
    QFETCH(QByteArray, reply);
    QFETCH(int, number);
    QCOMPARE(ReplyItemNumber(quint8(command), reply), number);
}

void TestCodec::nameBytesSurviveRoundTrip_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("undefined in Windows-1250") << QByteArray("\x81\x83\x88\x90\x98");
    QTest::newRow("Polish letters")
        << QByteArray("\xA5\xB9\xC6\xE6\xCA\xEA\xA3\xB3\xD1\xF1\xD3\xF3");
    // Every byte from 0x20 to 0xFF in groups of twelve; the last group starts at 0xF8 and holds
    // eight bytes.
    for (int first = 0x20; first <= 0xFF; first += 12) {
        QByteArray name;
        for (int c = first; c < first + 12 && c <= 0xFF; ++c) {
            name.append(char(c));
        }
        // The row name gives the first and last byte of the group.
        QTest::addRow("bytes %02X-%02X", first, quint8(name.back())) << name;
    }
}

void TestCodec::nameBytesSurviveRoundTrip() {
    QFETCH(QByteArray, name);
    // Shorter names are padded to twelve with blanks, as the panel stores them.
    const QByteArray stored = name.leftJustified(12, ' ');
    const struct {
        TableId table;
        int key;
        // Two keys of the device table, besides one address and one zone, so the name goes through
        // every table that has a name.
        const char* field;
    } rows[] = {{TableId::Tabela, 123, "nazwa_adr"},
                {TableId::Strefy, 17, "nazwa_strefy"},
                {TableId::MUW, 3, "nazwa_uw"},
                {TableId::MUW, 18, "nazwa_uw"}};
    Project source;
    Project target;
    for (const auto& row : rows) {
        // The brackets make "=" + name a QByteArray first; a pointer plus a string literal would
        // not build.
        QVERIFY(SetRow(source.Table(row.table), row.key, {row.field + ("=" + name)}));
        const QByteArray data = EncodeRow(source, row.table, row.key);
        // The name is the last twelve bytes of every record.
        QVERIFY(data.endsWith(NameHex(stored)));
        QVERIFY(PanelTableOf(row.table).decode(target, data, RowSearch::WholeTable));
        TableStore& store = target.Table(row.table);
        QVERIFY(GoTo(store, row.key));
        QCOMPARE(store.AsText(store.FieldIndex(row.field)), stored);
        // The decoded row encodes to the same bytes, so no byte is changed on the way in or out.
        QCOMPARE(EncodeRow(target, row.table, row.key), data);
    }
}

void TestCodec::panelTables_data() {
    QTest::addColumn<TableId>("table");
    QTest::addColumn<int>("setCommand");
    // Mode lists are in the order get all, send all, get selected, send selected.
    QTest::addColumn<QList<int>>("modes"); // get all, send all, get selected, send selected
    QTest::newRow("addresses") << TableId::Tabela << 3 << QList<int>{20, 21, 14, 15};
    QTest::newRow("zones") << TableId::Strefy << 5 << QList<int>{22, 23, 16, 17};
    QTest::newRow("devices") << TableId::MUW << 7 << QList<int>{11, 12, 18, 19};
    QTest::newRow("subordinate panels") << TableId::CP << 1 << QList<int>{24, 25, 26, 27};
}

// The one record per table holds together: its commands and modes lead back to it, the
// request of every item names that item, and the record of every row names its row.
void TestCodec::panelTables() {
    QFETCH(TableId, table);
    QFETCH(int, setCommand);
    QFETCH(QList<int>, modes);
    const PanelTable& panel = PanelTableOf(table);
    QCOMPARE(panel.id(), table);
    QCOMPARE(int(panel.setCommand), setCommand);
    // Each table's get command is its set command plus one.
    QCOMPARE(int(panel.getCommand), setCommand + 1);
    QCOMPARE(PanelTableForCommand(panel.setCommand), &panel);
    QCOMPARE(PanelTableForCommand(panel.getCommand), &panel);
    QCOMPARE((QList<int>{panel.getAllMode, panel.sendAllMode, panel.getSelectedMode,
                         panel.sendSelectedMode}),
             modes);
    for (int i = 0; i < 4; ++i) {
        bool selected = false;
        // The last two modes are the selected ones, as PanelTableForMode reports.
        QCOMPARE(PanelTableForMode(modes[i], &selected), &panel);
        QCOMPARE(selected, i >= 2);
    }

    Project p;
    const TableDescription& d = *panel.table;
    TableStore& store = p.Table(table);
    // Every key of the table, from firstKey over its described row count.
    for (int number = d.firstKey; number < d.firstKey + d.rows; ++number) {
        const QByteArray request = panel.request(number);
        QCOMPARE(request.size(), 2 * RequestLength(panel.getCommand));
        QCOMPARE(panel.requestedItem(request), number);
        QVERIFY(GoTo(store, number));
        const QByteArray record = panel.encode(store);
        // The set record has the length of the set command's data, and its first bytes name the
        // item as a get reply would.
        QCOMPARE(record.size(), 2 * RequestLength(panel.setCommand));
        QCOMPARE(ReplyItemNumber(panel.getCommand, record), number);
    }
    // The keys just before and just after the range give no request.
    QVERIFY(panel.request(d.firstKey - 1).isEmpty());
    QVERIFY(panel.request(d.firstKey + d.rows).isEmpty());
}

// No application object is created; nothing here needs one.
QTEST_APPLESS_MAIN(TestCodec)
#include "test_codec.moc"
