/*
 * Simulates the panel's end of the serial protocol. ParseRequestFrame checks a request frame, and
 * Answer sends it to Store for set commands or to Read for the rest, then wraps the returned data
 * with BuildFrame. Stored settings live in the session's project, and changed_ is raised only when
 * re-encoding the touched item gives different bytes than before the write. The panel clock is a
 * base date-time plus the steady-clock milliseconds since it was set. FaultPolicy and the With*
 * helpers spoil good reply frames on request, and LineTimeMs estimates their time on the line.
 */
#include "panelsim.h"

#include "codec.h"
#include "frame.h"
#include "paneltable.h"
#include "projectfile.h"

#include <chrono>

namespace {

// Byte number index spans characters 2*index and 2*index+1, so index 1 reads characters 2 and 3;
// the caller keeps both inside the view.
std::optional<quint8> ByteAt(QByteArrayView hex, int index) {
    return HexPairValue(hex[2 * index], hex[2 * index + 1]);
}

// The digits are checked before anything is stored, so a missing value cannot happen here.
int ByteValue(QByteArrayView hex, int index) {
    return ByteAt(hex, index).value_or(0);
}

// Each value passes through a quint8 cast before HexByte, so only its low 8 bits are encoded.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray hex;
    for (int value : values) {
        hex += HexByte(quint8(value));
    }
    return hex;
}

// The record of one row as the panel sends it, or nothing when the panel has no such item.
std::optional<QByteArray> EncodeRow(Project& project, const PanelTable& item, int key) {
    TableStore& store = project.Table(item.id());
    // The panel knows every item, whatever a table window would show.
    store.SetFiltered(false);
    // A key with no row yields nothing rather than an encoding of some other row.
    if (!store.Locate(key)) {
        return std::nullopt;
    }
    return item.encode(store);
}

bool IsPasswordCharacter(int byte) {
    return (byte >= '0' && byte <= '9') || byte == ' ';
}

// Flips the lowest bit of a hex digit's value, so '7' becomes '6' and 'A' becomes 'B'. A valid
// digit therefore always changes.
char OtherHexDigit(char digit) {
    static const char kDigits[] = "0123456789ABCDEF";
    const int value = HexPairValue('0', digit).value_or(0);
    return kDigits[value ^ 1];
}

} // namespace

std::optional<PanelRequest> ParseRequestFrame(QByteArrayView frame) {
    // Ten characters is the smallest frame: ':' plus "05" plus two command digits plus four
    // checksum digits plus ';'.
    if (frame.size() < 10 || frame.front() != ':' || frame.back() != ';') {
        return std::nullopt;
    }
    if (frame[1] != '0' || frame[2] != '5') {
        return std::nullopt;
    }
    const std::optional<quint8> command = HexPairValue(frame[3], frame[4]);
    // A command whose request and reply lengths are both zero counts as unknown.
    if (!command || *command >= kCommandCount ||
        (RequestLength(*command) == 0 && ReplyLength(*command) == 0)) {
        return std::nullopt;
    }
    const int length = RequestLength(*command);
    // A request length of 3 needs 6 data digits, so the frame must be exactly 16 characters.
    if (frame.size() != 2 * length + 10) {
        return std::nullopt;
    }
    // The data digits followed by the four checksum digits; ':', "05", the command and ';' are cut
    // off.
    const QByteArrayView hex = frame.sliced(5, 2 * length + 4);
    // The checksum is taken over decoded bytes: the header byte, the command and the data, not
    // over the hex characters.
    QByteArray covered;
    covered.append(char(kFrameHeader));
    covered.append(char(*command));
    for (int i = 0; i < length; ++i) {
        const std::optional<quint8> byte = ByteAt(hex, i);
        if (!byte) {
            return std::nullopt;
        }
        covered.append(char(*byte));
    }
    const std::optional<quint8> high = ByteAt(hex, length);
    const std::optional<quint8> low = ByteAt(hex, length + 1);
    // The checksum is sent high byte first, so digits "12" then "34" must equal 0x1234.
    if (!high || !low || FrameCrc(covered) != quint16(*high * 256 + *low)) {
        return std::nullopt;
    }
    // The data is kept as hex digits; Store and Read decode it with ByteValue.
    return PanelRequest{*command, hex.first(2 * length).toByteArray()};
}

PanelSimulator::PanelSimulator(SteadyClock steadyClock) : steadyClock_(std::move(steadyClock)) {
    // With no clock given, the real steady clock in milliseconds is used.
    if (!steadyClock_) {
        steadyClock_ = [] {
            using namespace std::chrono;
            return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        };
    }
    // A panel keeps what it is sent; forcing the fixed outputs is the program's business.
    project().MUW.SetBeforePost({});
}

std::optional<QString> PanelSimulator::LoadProjectFile(const QString& path) {
    session_.project.ProjectFileName = path;
    const LoadResult result = LoadProject(session_);
    // The load replaces the project, so the hook is cleared again. changed_ is reset because the
    // loaded state is the baseline.
    project().MUW.SetBeforePost({});
    changed_ = false;
    if (result.status == LoadStatus::Loaded) {
        return std::nullopt;
    }
    return result.detail.isEmpty() ? QStringLiteral("the file was rejected") : result.detail;
}

bool PanelSimulator::TakeChanged() {
    // Returns the flag and clears it, so a second call with no set command in between gives false.
    return std::exchange(changed_, false);
}

QDateTime PanelSimulator::PanelDateTime() const {
    if (!clockBase_) {
        // Before any set, the computer's local wall time is relabelled UTC without conversion,
        // matching the naive clockBase_.
        const QDateTime now = QDateTime::currentDateTime();
        return QDateTime(now.date(), now.time(), Qt::UTC);
    }
    // If 10:00:00 was set at steady time 5000 and the clock now reads 65000, this gives 10:01:00.
    return clockBase_->addMSecs(steadyClock_() - clockBaseSteady_);
}

void PanelSimulator::SetPanelDateTime(const QDateTime& value) {
    clockBase_ = value;
    clockBaseSteady_ = steadyClock_();
}

QByteArray PanelSimulator::Answer(QByteArrayView requestFrame) {
    const std::optional<PanelRequest> request = ParseRequestFrame(requestFrame);
    if (!request) {
        return {};
    }
    // Empty data from either path means the panel stays silent.
    const QByteArray data = IsSetCommand(request->command) ? Store(*request) : Read(*request);
    if (data.isEmpty()) {
        return {};
    }
    return BuildFrame(request->command, data);
}

// Stores a set command's data and returns the echo; empty when the panel refuses it.
QByteArray PanelSimulator::Store(const PanelRequest& request) {
    const QByteArrayView data = request.data;
    Project& p = project();
    switch (request.command) {
    case PanelCommand::SetTime: {
        // The SetTime data has the same layout as the GetTime reply, so it is checked against that
        // reply.
        if (!ReplyValueValid(PanelCommand::GetTime, data)) {
            return {};
        }
        const QTime time(ByteValue(data, 0), ByteValue(data, 1), ByteValue(data, 2));
        if (!time.isValid()) {
            return {};
        }
        // The current panel date is kept and only the time is replaced, before the clock is
        // rebased.
        SetPanelDateTime(QDateTime(PanelDateTime().date(), time, Qt::UTC));
        return request.data;
    }
    case PanelCommand::SetDate: {
        if (!ReplyValueValid(PanelCommand::GetDate, data)) {
            return {};
        }
        // The year is one byte on top of 2000, so a byte value of 24 gives 2024. Impossible dates
        // such as 30 February are refused.
        const QDate date(2000 + ByteValue(data, 0), ByteValue(data, 1), ByteValue(data, 2));
        if (!date.isValid()) {
            return {};
        }
        SetPanelDateTime(QDateTime(date, PanelDateTime().time(), Qt::UTC));
        return request.data;
    }
    case PanelCommand::SetLimit: {
        const int which = ByteValue(data, 0);
        // Only limits 0 to 3 exist; ByteValue is never negative.
        if (which > 3 || !ReplyValueValid(PanelCommand::GetLimit, data)) {
            return {};
        }
        // Comparing encodings before and after the decode means rewriting an identical value
        // leaves changed_ as it was.
        const QByteArray before = EncodeLimit(p, which);
        DecodeLimit(p, data);
        changed_ |= EncodeLimit(p, which) != before;
        return request.data;
    }
    case PanelCommand::SetStaff: {
        if (!ReplyValueValid(PanelCommand::GetStaff, data)) {
            return {};
        }
        const QByteArray before = EncodeStaff(p);
        DecodeStaff(p, data);
        changed_ |= EncodeStaff(p) != before;
        return request.data;
    }
    case PanelCommand::SetPassword: {
        // Level 2 holds 2 digits, level 3 three, level 4 four; the rest is fill.
        const int level = ByteValue(data, 0);
        if (level < 2 || level > 4) {
            return {};
        }
        QByteArray password;
        // All four characters must be digits or spaces, even the fill, but only the first level
        // ones are kept. Level 2 with '4', '2', ' ', ' ' stores "42".
        for (int i = 1; i <= 4; ++i) {
            const int byte = ByteValue(data, i);
            if (!IsPasswordCharacter(byte)) {
                return {};
            }
            if (i <= level) {
                password.append(char(byte));
            }
        }
        QByteArray& stored = p.globals.Password(level);
        changed_ |= stored != password;
        stored = password;
        return request.data;
    }
    default:
        break;
    }

    const PanelTable* item = PanelTableForCommand(request.command);
    // The command must be the table's set command, not its get command.
    if (!item || request.command != item->setCommand || !ReplyValueValid(item->getCommand, data)) {
        return {};
    }
    const int key = ReplyItemNumber(item->getCommand, data);
    // Encoding the row first refuses an unknown item before anything is decoded into the project.
    const std::optional<QByteArray> before = EncodeRow(p, *item, key);
    if (!before || !item->decode(p, data, RowSearch::WholeTable)) {
        return {};
    }
    changed_ |= EncodeRow(p, *item, key) != before;
    return request.data;
}

// The record a read command asks for; empty when the panel has no such item.
QByteArray PanelSimulator::Read(const PanelRequest& request) {
    const QByteArrayView data = request.data;
    Project& p = project();
    switch (request.command) {
    case PanelCommand::GetTime: {
        const QTime time = PanelDateTime().time();
        return Bytes({time.hour(), time.minute(), time.second()});
    }
    case PanelCommand::GetDate: {
        const QDate date = PanelDateTime().date();
        // Only the last two digits go out, so 2024 gives 24, the inverse of SetDate's 2000 plus.
        return Bytes({date.year() % 100, date.month(), date.day()});
    }
    case PanelCommand::GetLimit: {
        const int which = ByteValue(data, 0);
        // An out-of-range limit gives empty data, so there is no reply.
        return which <= 3 ? EncodeLimit(p, which) : QByteArray();
    }
    case PanelCommand::GetStaff:
        return EncodeStaff(p);
    default:
        break;
    }
    const PanelTable* item = PanelTableForCommand(request.command);
    if (!item || request.command != item->getCommand) {
        return {};
    }
    // A missing row gives empty data, so there is no reply.
    return EncodeRow(p, *item, item->requestedItem(data)).value_or(QByteArray());
}

// ---- faults -------------------------------------------------------------------------

std::optional<FaultKind> FaultKindFromName(QStringView name) {
    static const struct {
        const char* name;
        FaultKind kind;
    } kNames[] = {
        {"none", FaultKind::None},      {"silent", FaultKind::Silent},
        {"bad-crc", FaultKind::BadCrc}, {"wrong-echo", FaultKind::WrongEcho},
        {"noise", FaultKind::Noise},    {"hang-up", FaultKind::HangUp},
    };
    // Names must match exactly, case included; any other name yields nothing.
    for (const auto& entry : kNames) {
        if (name == QLatin1StringView(entry.name)) {
            return entry.kind;
        }
    }
    return std::nullopt;
}

FaultPolicy::FaultPolicy(FaultKind kind, int count, int after)
    : kind_(kind), count_(count), after_(after) {}

FaultAction FaultPolicy::Apply(const QByteArray& goodReply) {
    ++replies_;
    // With after 2 and count 3, replies 3, 4 and 5 are spoiled and reply 6 is good again. With
    // count 0, every reply from 3 on is spoiled.
    const bool spoil = kind_ != FaultKind::None && replies_ > after_ &&
                       (count_ == 0 || replies_ - after_ <= count_);
    if (!spoil) {
        return {FaultAction::Send, goodReply};
    }
    switch (kind_) {
    case FaultKind::Silent:
        return {FaultAction::Nothing, {}};
    case FaultKind::HangUp:
        return {FaultAction::HangUp, {}};
    case FaultKind::BadCrc:
        return {FaultAction::Send, WithBadChecksum(goodReply)};
    case FaultKind::WrongEcho:
        return {FaultAction::Send, WithWrongEcho(goodReply)};
    case FaultKind::Noise:
        return {FaultAction::Send, WithNoise(goodReply)};
    case FaultKind::None:
        break;
    }
    return {FaultAction::Send, goodReply};
}

QByteArray WithBadChecksum(const QByteArray& reply) {
    QByteArray spoiled = reply;
    // The low digit of the checksum, just before ";".
    spoiled[spoiled.size() - 2] = OtherHexDigit(spoiled[spoiled.size() - 2]);
    return spoiled;
}

QByteArray WithWrongEcho(const QByteArray& reply) {
    // The command digits are characters 3 and 4. The data is everything between them and the
    // checksum, which is the size minus 10 characters.
    const quint8 command = HexPairValue(reply[3], reply[4]).value_or(0);
    QByteArray data = reply.mid(5, reply.size() - 10);
    if (IsSetCommand(command)) {
        // The first digit, not the sixth: a SetTime echo may differ there and still count.
        data[0] = OtherHexDigit(data[0]);
        return BuildFrame(command, data);
    }
    // The matching set command has a reply of the same length, so the frame stays sound.
    const quint8 other =
        command == PanelCommand::GetStaff ? quint8(PanelCommand::SetStaff) : quint8(command - 1);
    return BuildFrame(other, data);
}

QByteArray WithNoise(const QByteArray& reply) {
    // Line garbage with frame-like digits in it, but no frame delimiters.
    static const char kJunk[] = {'\x00', '\xFF', '\x05', '0', '5', 'A', '1', '\r', '\n', '\x80'};
    // The junk comes before the good frame, so the receiver must skip it to find ':'.
    return QByteArray(kJunk, sizeof kJunk) + reply;
}

int LineTimeMs(int requestBytes, int replyBytes) {
    // 10 bits a byte (start, 8 data, stop) at 9600 bits a second, rounded up.
    const int bits = (requestBytes + replyBytes) * 10;
    // Eight request bytes and ten reply bytes make 180 bits. (180000 + 9599) / 9600 gives 19 ms,
    // rounding 18.75 up.
    return (bits * 1000 + 9599) / 9600;
}
