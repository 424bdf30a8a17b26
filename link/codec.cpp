/*
 * Builds the hex request data of the panel's set and read commands from the project, and checks
 * and decodes read replies back into it. Global encoders read project.globals, and row encoders
 * read a table's current row through RowCodes, which marks the row invalid if any key or code is
 * out of range; such a row gives empty data. Every reply goes through StorableReply before it is
 * decoded: ReplyBytes checks the exact length and hex pairs, then ValuesValid checks the ranges
 * per command. A decoder then finds the row with EditRow, sets its fields and Posts it. Zone,
 * device and sub-panel numbers go over the wire less one, while address numbers go as they are.
 */
#include "codec.h"

#include "tabledescription.h"

#include "codes.h"
#include "frame.h"
#include "levelpassword.h"
#include "model.h"
#include "tables.h"
#include "timetext.h"

#include <QDate>
#include <QTime>

namespace {

// Names are always exactly this many bytes: AppendName pads or cuts to it, and NameAt reads this
// many.
constexpr int kNameLength = 12;
constexpr int kPasswordLength = 4;

// ---- encoding -----------------------------------------------------------------------

void AppendByte(QByteArray& data, int value) {
    // The quint8 cast keeps only the low 8 bits, so callers pass values in 0-255: every field here
    // is range-checked or split into bytes first.
    data.append(HexByte(quint8(value)));
}

// A code field as the number it holds; a field that holds no number counts as 0.
int CodeOf(const TableStore& table, int field) {
    return table.AsInteger(field).value_or(0);
}

// The numbers of one row for its set command. A key or code outside its field cannot be
// sent: in a flags byte it would land in a neighbouring field, and elsewhere the panel
// refuses it. Such a row gives no request data, so its job goes out as nothing.
class RowCodes {
  public:
    // valid_ starts true and can only turn false, so one bad key or code spoils the whole row
    // however many fields follow.
    RowCodes(const TableStore& store, TableId table) : store_(store), table_(table) {}
    // The key must lie in [firstKey, firstKey + rows); with firstKey 1 and 64 rows, keys 1 to 64
    // pass and 0 or 65 fail.
    int Key() {
        const int key = CodeOf(store_, store_.Schema().keyField);
        const int first = Describe(table_).firstKey;
        valid_ = valid_ && key >= first && key < first + Describe(table_).rows;
        return key;
    }
    // The code is returned even when invalid, so an encoder can compute all its bytes first and
    // then check Valid once.
    int Code(int field) {
        const int code = CodeOf(store_, field);
        valid_ = valid_ && IsCodeOf(table_, field, code);
        return code;
    }
    bool Valid() const { return valid_; }

  private:
    const TableStore& store_;
    TableId table_;
    bool valid_ = true;
};

void AppendName(QByteArray& data, QByteArrayView name) {
    // A shorter name is padded with blanks (0x20) and a longer one is cut after 12 bytes; the
    // bytes go out as they are, with no conversion.
    for (int i = 0; i < kNameLength; ++i) {
        AppendByte(data, i < name.size() ? quint8(name[i]) : 0x20);
    }
}

// ---- replies ------------------------------------------------------------------------

// The bytes of a reply of a set or read command, when it is exactly its command's length
// in upper-case hex digits.
std::optional<QByteArray> ReplyBytes(quint8 command, QByteArrayView replyData) {
    // ReplyLength is only consulted for set and read commands; a reply of any other command is
    // refused first.
    if (!IsSetCommand(command) && !IsReadCommand(command)) {
        return std::nullopt;
    }
    // Two hex digits per byte: a reply of 5 bytes needs exactly 10 characters. This even length
    // also keeps replyData[i + 1] within range in the loop.
    if (replyData.size() != 2 * ReplyLength(command)) {
        return std::nullopt;
    }
    QByteArray bytes;
    bytes.reserve(replyData.size() / 2);
    for (qsizetype i = 0; i < replyData.size(); i += 2) {
        const auto value = HexPairValue(replyData[i], replyData[i + 1]);
        // A single pair that is not hex refuses the whole reply.
        if (!value) {
            return std::nullopt;
        }
        bytes.append(char(*value));
    }
    return bytes;
}

// Positions count from 1, so ByteAt(b, 1) is b[0]. There is no bounds check: positions are kept
// within the length ReplyBytes fixed for the command.
int ByteAt(const QByteArray& bytes, int number) {
    return quint8(bytes[number - 1]);
}

int WordAt(const QByteArray& bytes, int number) {
    // The word is big-endian: bytes 0x01 and 0xF4 give 1 * 256 + 244 = 500.
    return ByteAt(bytes, number) * 256 + ByteAt(bytes, number + 1);
}

bool IsTimeOfDay(int hour, int minute, int second) {
    // Only upper bounds are needed, because bytes are read unsigned and cannot be negative.
    return hour <= 23 && minute <= 59 && second <= 59;
}

bool IsElementCode(int code) {
    return code == 0 || (code >= 200 && code <= 249) || (code >= 1000 && code <= 1499);
}

bool ValuesValid(quint8 command, const QByteArray& b) {
    switch (command) {
    case PanelCommand::GetTime:
        return IsTimeOfDay(ByteAt(b, 1), ByteAt(b, 2), ByteAt(b, 3));
    case PanelCommand::GetDate:
        // The year byte counts from 2000, so day 29 of month 2 passes only when 2000 plus that
        // byte is a leap year.
        return QDate::isValid(2000 + ByteAt(b, 1), ByteAt(b, 2), ByteAt(b, 3));
    case PanelCommand::GetLimit:
        // A limit number outside 0-3 is not rejected: such a reply stores nothing.
        return ByteAt(b, 2) <= 59 && ByteAt(b, 3) <= 59;
    case PanelCommand::GetStaff:
        return IsTimeOfDay(ByteAt(b, 2), ByteAt(b, 3), ByteAt(b, 4));
    case PanelCommand::GetAddress:
        // This checks the address word, the zone byte, and the low two flag bits, where typ_adr 3
        // is refused. Bit 3 and up of the flags are not checked here; DecodeAddress reads them as
        // flags / 8 % 4.
        return WordAt(b, 1) <= 499 && ByteAt(b, 4) <= NO_ZONE - 1 && (ByteAt(b, 3) & 3) != 3;
    case PanelCommand::GetZone:
        // The zone byte is 0-based, so it must be below Strefy::kRows. typ_str in the low two bits
        // may be only 0 or 1.
        return ByteAt(b, 1) <= Strefy::kRows - 1 && (ByteAt(b, 2) & 3) <= 1;
    case PanelCommand::GetDevice:
        // The device byte is 0-based. The switch-off mode in the low bits of byte 3 must be 0 or
        // 1, the delay minute and second must be at most 59, and each of the four element words,
        // at bytes 6, 8, 10 and 12, must be a known element code.
        return ByteAt(b, 1) <= MUW::kRows - 1 && (ByteAt(b, 3) & 3) <= 1 && ByteAt(b, 4) <= 59 &&
               ByteAt(b, 5) <= 59 && IsElementCode(WordAt(b, 6)) && IsElementCode(WordAt(b, 8)) &&
               IsElementCode(WordAt(b, 10)) && IsElementCode(WordAt(b, 12));
    case PanelCommand::GetSubPanel:
        return ByteAt(b, 1) <= CP::kRows - 1 && ByteAt(b, 2) <= 1;
    default:
        // A read command without a case of its own fails here, so its reply is never stored.
        return IsSetCommand(command); // an echo is compared, never stored
    }
}

// The bytes of a reply that may be stored; nothing for any other reply.
std::optional<QByteArray> StorableReply(quint8 command, QByteArrayView replyData) {
    auto bytes = ReplyBytes(command, replyData);
    if (!bytes || !ValuesValid(command, *bytes)) {
        return std::nullopt;
    }
    return bytes;
}

// A name of 12 bytes from the reply byte `first` on. Control characters cannot be shown
// or typed, so they are stored as blanks.
QByteArray NameAt(const QByteArray& bytes, int first) {
    // mid stops at the end of the bytes, so a short reply would give a shorter name rather than
    // reading past the end.
    QByteArray name = bytes.mid(first - 1, kNameLength);
    for (char& c : name) {
        if (quint8(c) < 0x20) {
            c = 0x20;
        }
    }
    return name;
}

// Makes the row with the given key current and puts it into editing.
bool EditRow(TableStore& table, qint32 key, RowSearch search) {
    // WholeTable switches the filter off so that Locate can reach rows the view hides, and it
    // stays off afterwards; View leaves the filter, so only shown rows can be found.
    if (search == RowSearch::WholeTable) {
        table.SetFiltered(false);
    }
    // Edit runs only when Locate found the key, so a missing row returns false and leaves the
    // table untouched.
    return table.Locate(key) && table.Edit();
}

} // namespace

// ---- encoders -----------------------------------------------------------------------

QByteArray EncodeTime(const Project& project) {
    // The time of this moment: the clock runs on between the jobs of a run, and a
    // request sent again later carries the later time.
    const QTime time = project.globals.panelClock.Time();
    if (!time.isValid()) {
        return {};
    }
    QByteArray data;
    AppendByte(data, time.hour());
    AppendByte(data, time.minute());
    AppendByte(data, time.second());
    return data;
}

QByteArray EncodeDate(const Project& project) {
    const QDate date = project.globals.panelClock.Date();
    if (!date.isValid()) {
        return {};
    }
    QByteArray data;
    // The year is sent as two digits, so 2031 gives 31. The extra + 100 keeps a negative year in
    // 0-99: in C++ -1 % 100 is -1, and (-1 + 100) % 100 is 99.
    AppendByte(data, (date.year() % 100 + 100) % 100);
    AppendByte(data, date.month());
    AppendByte(data, date.day());
    return data;
}

QByteArray EncodeLimit(const Project& project, int which) {
    // Only limits 0 to 3 exist; any other number gives empty data.
    if (which < 0 || which > 3) {
        return {};
    }
    const QTime& limit = project.globals.Limit(which);
    if (!limit.isValid()) {
        return {};
    }
    QByteArray data;
    AppendByte(data, which);
    // Only minute and second are sent, so a limit's hour is dropped; DecodeLimit rebuilds the
    // limit with hour 0.
    AppendByte(data, limit.minute());
    AppendByte(data, limit.second());
    return data;
}

QByteArray EncodeStaff(const Project& project) {
    const GlobalSettings& g = project.globals;
    if (!g.autoChangeTime.isValid()) {
        return {};
    }
    QByteArray data;
    // Bit 1 is staff present and bit 0 is automatic change, so both set give 3; DecodeStaff reads
    // the same two bits back.
    AppendByte(data, (g.staffPresent ? 2 : 0) + (g.autoChange ? 1 : 0));
    AppendByte(data, g.autoChangeTime.hour());
    AppendByte(data, g.autoChangeTime.minute());
    AppendByte(data, g.autoChangeTime.second());
    return data;
}

QByteArray EncodePassword(const Project& project, int level) {
    if (level < 2 || level > 4) {
        return {};
    }
    const QByteArray& password = project.globals.Password(level);
    // The panel takes digits, and a blank for a position never typed; anything else it
    // refuses, which would look like a broken cable.
    if (!IsLevelPassword(password, level)) {
        return {};
    }
    QByteArray data;
    AppendByte(data, level);
    for (int i = 0; i < kPasswordLength; ++i) {
        // A password shorter than four characters is padded with 0x30. Each character goes out as
        // its byte value, not its digit value.
        AppendByte(data, i < password.size() ? quint8(password[i]) : 0x30);
    }
    return data;
}

QByteArray EncodeAddress(const TableStore& tabela) {
    RowCodes row(tabela, TableId::Tabela);
    const int number = row.Key();
    // The flags are packed as w_systemie * 8 + blok_adr * 4 + typ_adr: values 1, 1 and 2 give 8 +
    // 4 + 2 = 14.
    const int flags = row.Code(Tabela::w_systemie) * 8 + row.Code(Tabela::blok_adr) * 4 +
                      row.Code(Tabela::typ_adr);
    const int zone = row.Code(Tabela::nr_str);
    if (!row.Valid()) {
        return {};
    }
    QByteArray data;
    // The number goes out high byte first: 300 gives 1 and 44.
    AppendByte(data, number / 256);
    AppendByte(data, number % 256);
    AppendByte(data, flags);
    // Zones are 1-based in the table and 0-based on the wire; DecodeAddress adds the 1 back.
    AppendByte(data, zone - 1);
    AppendName(data, tabela.AsText(Tabela::nazwa_adr));
    return data;
}

QByteArray EncodeZone(const TableStore& strefy) {
    RowCodes row(strefy, TableId::Strefy);
    const int number = row.Key();
    // The flags are blok_str * 4 + typ_str, the same bits DecodeZone takes apart with >> 2 and &
    // 3.
    const int flags = row.Code(Strefy::blok_str) * 4 + row.Code(Strefy::typ_str);
    if (!row.Valid()) {
        return {};
    }
    QByteArray data;
    AppendByte(data, number - 1);
    AppendByte(data, flags);
    AppendName(data, strefy.AsText(Strefy::nazwa_strefy));
    return data;
}

QByteArray EncodeDevice(const TableStore& muw) {
    RowCodes row(muw, TableId::MUW);
    const int number = row.Key();
    const int flags = row.Code(MUW::w_systemie) * 8 + row.Code(MUW::styki) * 4 +
                      row.Code(MUW::wyl_stop) * 2 + row.Code(MUW::test_petli);
    // The switch-on mode is shifted up three bits and the switch-off mode sits below it;
    // DecodeDevice reads them back as (>> 3) & 7 and & 3.
    const int switching = row.Code(MUW::zalaczanie) * 8 + row.Code(MUW::wylaczanie);
    int elements[4];
    int i = 0;
    // All four element codes are checked before Valid is consulted, so any bad one empties the
    // whole request.
    for (int field : {MUW::el_zal_1, MUW::el_zal_2, MUW::el_zal_3, MUW::el_zal_4}) {
        elements[i++] = row.Code(field);
    }
    if (!row.Valid()) {
        return {};
    }
    // AsTime gives milliseconds, and a missing time counts as 0. For example, 90500 ms becomes 90
    // s, sent as minute 1 and second 30; minutes wrap at 60, so whole hours are lost.
    const int delay = muw.AsTime(MUW::czas_t_d).value_or(0) / 1000;
    QByteArray data;
    AppendByte(data, number - 1);
    AppendByte(data, flags);
    AppendByte(data, switching);
    AppendByte(data, delay / 60 % 60);
    AppendByte(data, delay % 60);
    for (int code : elements) {
        // Each element code is a big-endian word: 1200 gives 4 and 176.
        AppendByte(data, code / 256);
        AppendByte(data, code % 256);
    }
    AppendName(data, muw.AsText(MUW::nazwa_uw));
    return data;
}

QByteArray EncodeSubPanel(const TableStore& cp) {
    RowCodes row(cp, TableId::CP);
    const int number = row.Key();
    const int inSystem = row.Code(CP::w_systemie);
    if (!row.Valid()) {
        return {};
    }
    QByteArray data;
    AppendByte(data, number - 1);
    AppendByte(data, inSystem);
    return data;
}

// ---- read requests ------------------------------------------------------------------

QByteArray GetLimitRequest(int which) {
    return which >= 0 && which <= 3 ? HexByte(quint8(which)) : QByteArray();
}

QByteArray GetAddressRequest(int nr_adr) {
    // Address numbers go out as they are, as two bytes from 0 to kRows - 1. The other tables'
    // numbers start at 1 and go out less one, so nr_str 1 is sent as "00".
    if (nr_adr < 0 || nr_adr >= Tabela::kRows) {
        return {};
    }
    return HexByte(quint8(nr_adr / 256)) + HexByte(quint8(nr_adr % 256));
}

QByteArray GetZoneRequest(int nr_str) {
    return nr_str >= 1 && nr_str <= Strefy::kRows ? HexByte(quint8(nr_str - 1)) : QByteArray();
}

QByteArray GetDeviceRequest(int nr_uw) {
    return nr_uw >= 1 && nr_uw <= MUW::kRows ? HexByte(quint8(nr_uw - 1)) : QByteArray();
}

QByteArray GetSubPanelRequest(int nr_cp) {
    return nr_cp >= 1 && nr_cp <= CP::kRows ? HexByte(quint8(nr_cp - 1)) : QByteArray();
}

// ---- reply checks -------------------------------------------------------------------

bool ReplyValueValid(quint8 command, QByteArrayView replyData) {
    // This uses the same checks the decoders use, so a reply that passes here is stored by its
    // decoder, unless its row is not found.
    return StorableReply(command, replyData).has_value();
}

// Numbers are given in table terms: the address word as it is, and the other tables' byte plus
// one, so zone byte 0 gives 1. A reply that fails the checks, or a command that names no item,
// gives -1.
int ReplyItemNumber(quint8 command, QByteArrayView replyData) {
    const auto bytes = StorableReply(command, replyData);
    if (!bytes) {
        return -1;
    }
    switch (command) {
    case PanelCommand::GetAddress:
        return WordAt(*bytes, 1);
    case PanelCommand::GetZone:
    case PanelCommand::GetDevice:
    case PanelCommand::GetSubPanel:
        return ByteAt(*bytes, 1) + 1;
    default:
        return -1;
    }
}

// ---- global decoders ----------------------------------------------------------------

bool DecodeTime(Project& project, QByteArrayView replyData, const QDateTime& receivedAt) {
    const auto b = StorableReply(PanelCommand::GetTime, replyData);
    if (!b) {
        return false;
    }
    // ValuesValid has already checked the hour, minute and second, so this QTime is valid.
    project.globals.panelClock.SetTime(QTime(ByteAt(*b, 1), ByteAt(*b, 2), ByteAt(*b, 3)),
                                       receivedAt);
    return true;
}

bool DecodeDate(Project& project, QByteArrayView replyData, const QDateTime& receivedAt) {
    const auto b = StorableReply(PanelCommand::GetDate, replyData);
    if (!b) {
        return false;
    }
    project.globals.panelClock.SetDate(QDate(2000 + ByteAt(*b, 1), ByteAt(*b, 2), ByteAt(*b, 3)),
                                       receivedAt);
    return true;
}

bool DecodeLimit(Project& project, QByteArrayView replyData) {
    const auto b = StorableReply(PanelCommand::GetLimit, replyData);
    if (!b) {
        return false;
    }
    // Only the low four bits pick the limit, so 0x12 picks limit 2. A value above 3 passes
    // ValuesValid but is refused here.
    const int which = ByteAt(*b, 1) & 0x0F;
    if (which > 3) {
        return false;
    }
    // Stored as the panel holds it; snapping to 10-second steps is the editor's job.
    project.globals.Limit(which) = QTime(0, ByteAt(*b, 2), ByteAt(*b, 3));
    return true;
}

bool DecodeStaff(Project& project, QByteArrayView replyData) {
    const auto b = StorableReply(PanelCommand::GetStaff, replyData);
    if (!b) {
        return false;
    }
    GlobalSettings& g = project.globals;
    g.staffPresent = (ByteAt(*b, 1) & 2) != 0;
    g.autoChange = (ByteAt(*b, 1) & 1) != 0;
    g.autoChangeTime = QTime(ByteAt(*b, 2), ByteAt(*b, 3), ByteAt(*b, 4));
    g.staffSettingsAbsentFrom.reset();
    return true;
}

// ---- table decoders -----------------------------------------------------------------
//
// A reply overwrites the row with its number and never inserts or removes one, so the
// tables keep exactly their fixed rows whatever the panel answers.

bool DecodeAddress(Project& project, QByteArrayView replyData, RowSearch search) {
    const auto b = StorableReply(PanelCommand::GetAddress, replyData);
    TableStore& t = project.Tabela;
    // A failed check or an unknown row returns false before any field is set. Post's result is
    // returned, so a refused store counts as not written.
    if (!b || !EditRow(t, WordAt(*b, 1), search)) {
        return false;
    }
    const int flags = ByteAt(*b, 3);
    t.SetInteger(Tabela::nr_adr, WordAt(*b, 1));
    // This mirrors EncodeAddress: flags 14 give w_systemie 1, blok_adr 1 and typ_adr 2.
    t.SetInteger(Tabela::w_systemie, flags / 8 % 4);
    t.SetInteger(Tabela::blok_adr, (flags >> 2) & 1);
    t.SetInteger(Tabela::typ_adr, flags & 3);
    // The wire zone is 0-based; adding one gives the table's zone number.
    t.SetInteger(Tabela::nr_str, ByteAt(*b, 4) + 1);
    t.SetText(Tabela::nazwa_adr, NameAt(*b, 5));
    return t.Post();
}

bool DecodeZone(Project& project, QByteArrayView replyData, RowSearch search) {
    const auto b = StorableReply(PanelCommand::GetZone, replyData);
    TableStore& t = project.Strefy;
    // The row key is the wire number plus one, the same number written into nr_str.
    if (!b || !EditRow(t, ByteAt(*b, 1) + 1, search)) {
        return false;
    }
    const int flags = ByteAt(*b, 2);
    t.SetInteger(Strefy::nr_str, ByteAt(*b, 1) + 1);
    t.SetInteger(Strefy::blok_str, (flags >> 2) & 1);
    t.SetInteger(Strefy::typ_str, flags & 3);
    t.SetText(Strefy::nazwa_strefy, NameAt(*b, 3));
    t.SetInteger(Strefy::zdef_str, 0); // recomputed from the addresses after the run
    return t.Post();
}

bool DecodeDevice(Project& project, QByteArrayView replyData, RowSearch search) {
    const auto b = StorableReply(PanelCommand::GetDevice, replyData);
    TableStore& t = project.MUW;
    if (!b || !EditRow(t, ByteAt(*b, 1) + 1, search)) {
        return false;
    }
    const int flags = ByteAt(*b, 2);
    const int switching = ByteAt(*b, 3);
    t.SetInteger(MUW::nr_uw, ByteAt(*b, 1) + 1);
    t.SetInteger(MUW::w_systemie, (flags >> 3) & 1);
    t.SetInteger(MUW::styki, (flags >> 2) & 1);
    t.SetInteger(MUW::wyl_stop, (flags >> 1) & 1);
    t.SetInteger(MUW::test_petli, flags & 1);
    t.SetInteger(MUW::zalaczanie, (switching >> 3) & 7);
    t.SetInteger(MUW::wylaczanie, switching & 3);
    // Minute and second from the wire become milliseconds with hour 0, the unit EncodeDevice
    // divides by 1000.
    t.SetTime(MUW::czas_t_d, TimeText::Msecs(0, ByteAt(*b, 4), ByteAt(*b, 5)));
    t.SetInteger(MUW::el_zal_1, WordAt(*b, 6));
    t.SetInteger(MUW::el_zal_2, WordAt(*b, 8));
    t.SetInteger(MUW::el_zal_3, WordAt(*b, 10));
    t.SetInteger(MUW::el_zal_4, WordAt(*b, 12));
    t.SetText(MUW::nazwa_uw, NameAt(*b, 14));
    return t.Post(); // the table forces the fixed outputs as the row is stored
}

bool DecodeSubPanel(Project& project, QByteArrayView replyData, RowSearch search) {
    const auto b = StorableReply(PanelCommand::GetSubPanel, replyData);
    TableStore& t = project.CP;
    if (!b || !EditRow(t, ByteAt(*b, 1) + 1, search)) {
        return false;
    }
    t.SetInteger(CP::nr_cp, ByteAt(*b, 1) + 1);
    t.SetInteger(CP::w_systemie, ByteAt(*b, 2));
    return t.Post();
}
