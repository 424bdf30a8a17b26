#include "projectfile.h"

#include "codes.h"
#include "cp1250.h"
#include "levelpassword.h"
#include "model.h"
#include "propagation.h"
#include "session.h"
#include "systemerror.h"
#include "timetext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <climits>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <QRandomGenerator>
#include <io.h>
#include <qt_windows.h>
#endif

bool VersionAtLeast(QByteArrayView version, QByteArrayView reference) {
    return version.compare(reference, Qt::CaseSensitive) >= 0;
}

// ---- reading ------------------------------------------------------------------------

namespace {

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

class TokenReader {
  public:
    explicit TokenReader(QByteArrayView bytes) : bytes_(bytes) {}

    // The next token, or nothing at the end of the file.
    std::optional<QByteArrayView> Next() {
        while (pos_ < bytes_.size() && IsSeparator(bytes_[pos_])) {
            if (bytes_[pos_] == '\n') {
                ++line_;
            }
            ++pos_;
        }
        if (pos_ == bytes_.size()) {
            return std::nullopt;
        }
        const qsizetype start = pos_;
        while (pos_ < bytes_.size() && !IsSeparator(bytes_[pos_])) {
            ++pos_;
        }
        tokenLine_ = line_;
        return bytes_.sliced(start, pos_ - start);
    }

    int TokenLine() const { return tokenLine_; }

  private:
    QByteArrayView bytes_;
    qsizetype pos_ = 0;
    int line_ = 1;
    int tokenLine_ = 1;
};

struct Rejected {
    QString reason;
};

class FileParser {
  public:
    explicit FileParser(QByteArrayView bytes) : reader_(bytes) {}

    QByteArrayView Token(const char* what) {
        const auto token = reader_.Next();
        if (!token) {
            throw Rejected{
                QStringLiteral("plik kończy się przed wartością: %1").arg(QString::fromUtf8(what))};
        }
        if (token->size() > kMaxTokenLength) {
            Fail(what, "wartość dłuższa niż 79 znaków");
        }
        return *token;
    }

    qint32 Integer(const char* what) { return IntegerOf(what, Token(what)); }

    // A number of a coded field: only the field's own codes are accepted.
    qint32 Code(const char* what, TableId table, int field) {
        const QByteArrayView token = Token(what);
        const qint32 value = IntegerOf(what, token);
        if (!IsCodeOf(table, field, value)) {
            Fail(what, "kod spoza listy wartości pola", token);
        }
        return value;
    }

    bool Flag(const char* what, GlobalFlag flag) {
        const QByteArrayView token = Token(what);
        const qint32 value = IntegerOf(what, token);
        if (!IsCodeOf(flag, value)) {
            Fail(what, "kod spoza listy wartości pola", token);
        }
        return value != 0;
    }

    // Decimal digits with an optional sign, in the range of a 32-bit number. Read here in
    // one pass: a file holds some 3,000 numbers.
    qint32 IntegerOf(const char* what, QByteArrayView token) {
        const bool negative = !token.isEmpty() && token[0] == '-';
        const qsizetype first = !token.isEmpty() && (negative || token[0] == '+') ? 1 : 0;
        if (first == token.size()) {
            Fail(what, "oczekiwano liczby", token);
        }
        const qint64 limit = negative ? -qint64(INT32_MIN) : qint64(INT32_MAX);
        qint64 value = 0;
        for (qsizetype i = first; i < token.size(); ++i) {
            if (!IsDigit(token[i])) {
                Fail(what, "oczekiwano liczby", token);
            }
            value = value * 10 + (token[i] - '0');
            if (value > limit) {
                Fail(what, "oczekiwano liczby", token);
            }
        }
        return qint32(negative ? -value : value);
    }

    int Time(const char* what) {
        const QByteArray token = Token(what).toByteArray();
        const auto msecs = TimeText::Parse(token);
        if (!msecs) {
            Fail(what, "oczekiwano czasu GG:MM:SS", token);
        }
        return *msecs;
    }

    // The delay T_D: 00:00:00 to 00:39:50 in 10-second steps, as the panel's minute and
    // second bytes and the grid's editor hold it. An hour would be shown and sent as 00:00,
    // minutes above 39 are beyond the panel.
    int Delay(const char* what) {
        QByteArray token = Token(what).toByteArray();
        token.replace('_', ' ');
        const auto msecs = TimeText::Parse(token);
        if (!msecs) {
            Fail(what, "oczekiwano czasu GG:MM:SS", token);
        }
        if (*msecs > TimeText::Msecs(0, 39, 50) || *msecs % 10000 != 0) {
            Fail(what, "czas poza zakresem 00:00:00 do 00:39:50 co 10 sekund", token);
        }
        return *msecs;
    }

    QByteArray Text(const char* what) {
        QByteArray text = Token(what).toByteArray();
        text.replace('_', ' ');
        return text;
    }

    // A level password: digits and blanks (written "_"), at most as many as its panel
    // level's field holds. The panel refuses anything else. The value is not repeated in
    // the reason: it may be a password with a slip in it.
    QByteArray Password(const char* what, int panelLevel) {
        const QByteArrayView token = Token(what);
        QByteArray text = token.toByteArray();
        text.replace('_', ' ');
        if (!IsLevelPassword(text, panelLevel)) {
            Fail(what, panelLevel == 2   ? "hasło może mieć tylko cyfry, najwyżej 2"
                       : panelLevel == 3 ? "hasło może mieć tylko cyfry, najwyżej 3"
                                         : "hasło może mieć tylko cyfry, najwyżej 4");
        }
        return text;
    }

    qint32 Key(const char* what, int first, int count, std::vector<bool>& seen) {
        const qint32 key = Integer(what);
        if (key < first || key >= first + count) {
            Fail(what, "numer poza zakresem");
        }
        if (seen[size_t(key - first)]) {
            Fail(what, "numer powtórzony");
        }
        seen[size_t(key - first)] = true;
        return key;
    }

    qint32 Ranged(const char* what, int low, int high) {
        const qint32 value = Integer(what);
        if (value < low || value > high) {
            Fail(what, "wartość poza zakresem");
        }
        return value;
    }

    [[noreturn]] void Fail(const char* what, const char* problem, QByteArrayView token = {}) {
        // The names are this file's own UTF-8 text; the token is the file's, Windows-1250.
        QString reason = QStringLiteral("wiersz %1 (%2): %3")
                             .arg(reader_.TokenLine())
                             .arg(QString::fromUtf8(what), QString::fromUtf8(problem));
        if (!token.isEmpty()) {
            reason += QStringLiteral(" \"%1\"").arg(Cp1250::Decode(
                token.first(std::min<qsizetype>(token.size(), kMaxTokenLength)).toByteArray()));
        }
        throw Rejected{reason};
    }

  private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    TokenReader reader_;
};

ProjectFileData Parse(FileParser& in) {
    ProjectFileData d;
    const QByteArrayView header = in.Token("nagłówek");
    if (!header.startsWith('#')) {
        throw Rejected{QStringLiteral("brak nagłówka \"#ver:...\"")};
    }
    // Of the first five characters only the "#" counts; the version follows them.
    d.version = header.size() > 5 ? header.sliced(5).toByteArray() : QByteArray();

    for (int i = 0; i < 4; ++i) {
        d.limits[size_t(i)] =
            NormaliseTimeLimit(QTime::fromMSecsSinceStartOfDay(in.Time(kLimitNames[i])));
    }
    d.passwords[0] = in.Password("hasło poziomu 1", 2);
    d.passwords[1] = in.Password("hasło poziomu 2", 3);
    d.passwords[2] = in.Password("hasło poziomu 3", 4);
    if (VersionAtLeast(d.version, "1.7")) {
        d.staffPresent = in.Flag("personel", GlobalFlag::staffPresent);
        d.autoChange = in.Flag("auto. zm.", GlobalFlag::autoChange);
        d.autoChangeTime = QTime::fromMSecsSinceStartOfDay(in.Time("czas auto. zm."));
    }

    std::vector<bool> seen(20);
    for (int i = 0; i < MUW::kRows; ++i) {
        ProjectFileData::Device r;
        r.nr_uw = in.Key("nr_uw", 1, MUW::kRows, seen);
        r.w_systemie = in.Code("w_systemie", TableId::MUW, MUW::w_systemie);
        r.zalaczanie = in.Code("zalaczanie", TableId::MUW, MUW::zalaczanie);
        r.wylaczanie = in.Code("wylaczanie", TableId::MUW, MUW::wylaczanie);
        r.test_petli = in.Code("test_petli", TableId::MUW, MUW::test_petli);
        r.styki = in.Code("styki", TableId::MUW, MUW::styki);
        r.nazwa_uw = in.Text("nazwa_uw");
        r.wyl_stop = in.Code("wyl_stop", TableId::MUW, MUW::wyl_stop);
        r.el_zal[0] = in.Code("el_zal_1", TableId::MUW, MUW::el_zal_1);
        r.el_zal[1] = in.Code("el_zal_2", TableId::MUW, MUW::el_zal_2);
        r.el_zal[2] = in.Code("el_zal_3", TableId::MUW, MUW::el_zal_3);
        r.el_zal[3] = in.Code("el_zal_4", TableId::MUW, MUW::el_zal_4);
        r.czas_t_d = in.Delay("czas_t_d");
        d.devices.push_back(r);
    }
    seen.assign(50, false);
    for (int i = 0; i < Strefy::kRows; ++i) {
        ProjectFileData::Zone r;
        r.nr_str = in.Key("nr_str", 1, Strefy::kRows, seen);
        r.blok_str = in.Code("blok_str", TableId::Strefy, Strefy::blok_str);
        r.typ_str = in.Code("typ_str", TableId::Strefy, Strefy::typ_str);
        r.zdef_str = in.Code("zdef_str", TableId::Strefy, Strefy::zdef_str);
        r.nazwa_strefy = in.Text("nazwa_strefy");
        d.zones.push_back(r);
    }
    seen.assign(500, false);
    for (int i = 0; i < Tabela::kRows; ++i) {
        ProjectFileData::Address r;
        r.nr_adr = in.Key("nr_adr", 0, Tabela::kRows, seen);
        r.w_systemie = in.Code("w_systemie", TableId::Tabela, Tabela::w_systemie);
        r.blok_adr = in.Code("blok_adr", TableId::Tabela, Tabela::blok_adr);
        r.typ_adr = in.Code("typ_adr", TableId::Tabela, Tabela::typ_adr);
        r.nr_str = in.Code("nr_str", TableId::Tabela, Tabela::nr_str);
        r.nazwa_adr = in.Text("nazwa_adr");
        d.addresses.push_back(r);
    }
    seen.assign(4, false);
    for (int i = 0; i < CP::kRows; ++i) {
        ProjectFileData::SubPanel r;
        r.nr_cp = in.Key("nr_cp", 1, CP::kRows, seen);
        r.w_systemie = in.Code("w_systemie", TableId::CP, CP::w_systemie);
        d.subPanels.push_back(r);
    }
    for (qint32& flag : d.filterFlags) {
        flag = in.Integer("filtr");
    }
    // A sort column selects a grid column; one that does not exist cannot be shown.
    auto lastColumn = [](TableId table) { return int(Describe(table).columns.size()) - 1; };
    d.sortColumns[0] = in.Ranged("sortowanie adresów", 0, lastColumn(TableId::Tabela));
    d.sortColumns[1] = in.Ranged("sortowanie stref", 0, lastColumn(TableId::Strefy));
    d.sortColumns[2] = in.Ranged("sortowanie MUW", 0, lastColumn(TableId::MUW));
    d.sortColumns[3] = in.Ranged("sortowanie CP", 0, lastColumn(TableId::CP));
    return d;
}

} // namespace

ParseOutcome ParseProjectFile(QByteArrayView bytes) {
    FileParser parser(bytes);
    try {
        return {Parse(parser), {}};
    } catch (const Rejected& rejected) {
        return {std::nullopt, rejected.reason};
    }
}

// ---- applying -----------------------------------------------------------------------

namespace {

template <typename Record, typename Fill>
void Rebuild(TableStore& store, const std::vector<Record>& records, Fill fill) {
    store.DisableControls();
    store.SetFiltered(false);
    store.Empty();
    for (const Record& r : records) {
        store.Insert();
        fill(store, r);
        store.Post();
    }
    store.First();
    store.EnableControls();
}

} // namespace

void ApplyProjectFileData(Project& project, const ProjectFileData& d) {
    GlobalSettings& g = project.globals;
    for (int i = 0; i < 4; ++i) {
        g.Limit(i) = d.limits[size_t(i)];
    }
    g.passwordLevel1 = d.passwords[0];
    g.passwordLevel2 = d.passwords[1];
    g.passwordLevel3 = d.passwords[2];
    g.staffPresent = d.staffPresent;
    g.autoChange = d.autoChange;
    g.autoChangeTime = d.autoChangeTime;
    g.staffSettingsAbsentFrom.reset();
    if (!VersionAtLeast(d.version, "1.7")) {
        g.staffSettingsAbsentFrom = d.version;
    }

    // The rows are the program's own: no hook runs until the project stands complete, and
    // the followers of the changed state hear only the outcome.
    ChangeNoticeHold hold(project);
    EditHooksGuard quiet(project, EditHooksGuard::AtEnd::On);
    Rebuild(project.MUW, d.devices, [](TableStore& t, const ProjectFileData::Device& r) {
        t.SetInteger(MUW::nr_uw, r.nr_uw);
        t.SetInteger(MUW::w_systemie, r.w_systemie);
        t.SetInteger(MUW::zalaczanie, r.zalaczanie);
        t.SetInteger(MUW::wylaczanie, r.wylaczanie);
        t.SetInteger(MUW::test_petli, r.test_petli);
        t.SetInteger(MUW::styki, r.styki);
        t.SetText(MUW::nazwa_uw, r.nazwa_uw);
        t.SetInteger(MUW::wyl_stop, r.wyl_stop);
        t.SetInteger(MUW::el_zal_1, r.el_zal[0]);
        t.SetInteger(MUW::el_zal_2, r.el_zal[1]);
        t.SetInteger(MUW::el_zal_3, r.el_zal[2]);
        t.SetInteger(MUW::el_zal_4, r.el_zal[3]);
        t.SetTime(MUW::czas_t_d, r.czas_t_d);
        ApplyFixedOutputs(t);
    });
    Rebuild(project.Strefy, d.zones, [](TableStore& t, const ProjectFileData::Zone& r) {
        t.SetInteger(Strefy::nr_str, r.nr_str);
        t.SetInteger(Strefy::blok_str, r.blok_str);
        t.SetInteger(Strefy::typ_str, r.typ_str);
        t.SetInteger(Strefy::zdef_str, r.zdef_str);
        t.SetText(Strefy::nazwa_strefy, r.nazwa_strefy);
    });
    Rebuild(project.Tabela, d.addresses, [](TableStore& t, const ProjectFileData::Address& r) {
        t.SetInteger(Tabela::nr_adr, r.nr_adr);
        t.SetInteger(Tabela::w_systemie, r.w_systemie);
        t.SetInteger(Tabela::blok_adr, r.blok_adr);
        t.SetInteger(Tabela::typ_adr, r.typ_adr);
        t.SetInteger(Tabela::nr_str, r.nr_str);
        t.SetText(Tabela::nazwa_adr, r.nazwa_adr);
    });
    Rebuild(project.CP, d.subPanels, [](TableStore& t, const ProjectFileData::SubPanel& r) {
        t.SetInteger(CP::nr_cp, r.nr_cp);
        t.SetInteger(CP::w_systemie, r.w_systemie);
    });

    // The flags stand window by window; the last option flagged 1 is the one selected.
    size_t flag = 0;
    for (TableId table : kAllTables) {
        int choice = kNoFilterChoice;
        for (int option = 0; option < int(Describe(table).filters.size()); ++option) {
            if (d.filterFlags[flag++] == 1) {
                choice = option;
            }
        }
        project.view.Filter(table) = choice;
    }
    project.view.addressSortColumn = d.sortColumns[0];
    project.view.zoneSortColumn = d.sortColumns[1];
    project.view.muwSortColumn = d.sortColumns[2];
    project.view.cpSortColumn = d.sortColumns[3];

    PropagateZoneInfo(project);
    ApplyViewState(project);
    project.SetProjectChanged(false);
    project.history.Clear();
}

namespace {

QString SystemReason(int error) {
    return SystemErrorText(error);
}

QString TooLarge(qint64 size) {
    return QStringLiteral("plik ma %1 bajtów, a plik projektu nie może mieć więcej niż 1 MB")
        .arg(size);
}

// The whole file, when it is a regular file of at most kMaxProjectFileSize bytes.
LoadResult ReadProjectBytes(const QString& path, QByteArray* bytes) {
    const std::optional<FileReadRefusal> refusal =
        ReadRegularFile(path, kMaxProjectFileSize, bytes);
    if (!refusal) {
        return {};
    }
    switch (refusal->kind) {
    case FileReadRefusal::Kind::Unreadable:
        return {LoadStatus::Unreadable, refusal->reason};
    case FileReadRefusal::Kind::NotRegular:
        return {LoadStatus::Rejected, refusal->reason};
    case FileReadRefusal::Kind::TooLarge:
        break;
    }
    return {LoadStatus::Rejected, TooLarge(refusal->size)};
}

} // namespace

QString LoadFailureDetail(const QString& path, const LoadResult& result) {
    return QStringLiteral("Plik: %1\nPrzyczyna: %2")
        .arg(QDir::toNativeSeparators(path), result.detail);
}

LoadResult LoadProject(Session& session) {
    Project& project = session.project;
    project.lastComparison.Clear(); // a result belongs to the project it was made of
    project.globals.panelClock.FollowComputer();

    QByteArray bytes;
    LoadResult result = ReadProjectBytes(project.ProjectFileName, &bytes);
    std::optional<ProjectFileData> data;
    if (result.status == LoadStatus::Loaded) {
        ParseOutcome outcome = ParseProjectFile(bytes);
        if (outcome.data) {
            data = std::move(outcome.data);
        } else {
            result = {LoadStatus::Rejected, outcome.reason};
        }
    }

    if (!data) {
        // Nothing of the file remains: the user gets a new, empty project.
        session.ReportError(4, LoadFailureDetail(project.ProjectFileName, result));
        session.ErrorKind = 0;
        NewProject(project);
        session.journal.Reset();
        return result;
    }
    ApplyProjectFileData(project, *data);
    session.journal.Follow(project.ProjectFileName);
    return result;
}

// ---- writing ------------------------------------------------------------------------

namespace {

class FileWriter {
  public:
    FileWriter() { out_.reserve(40000); } // a full project is about 19 kB
    void Line(QByteArrayView value) {
        out_.append(value);
        out_.append("\r\n");
    }
    void Number(qint32 value) { Line(QByteArray::number(value)); }
    void Flag(bool value) { Line(value ? "1" : "0"); }
    void Time(const QTime& value) { Line(TimeText::Format(value.msecsSinceStartOfDay())); }
    // A text value must stay one token: blanks (and any other separator) become "_",
    // and an empty text is written as a single "_".
    void Text(const QByteArray& value) {
        if (value.isEmpty()) {
            Line("_");
            return;
        }
        QByteArray token = value;
        for (char& c : token) {
            if (IsSeparator(c)) {
                c = '_';
            }
        }
        Line(token);
    }

    // Writes one field of a stored row as the file holds it.
    void Field(const TableSchema& schema, const Row& row, int field) {
        const Cell& cell = row[size_t(field)];
        const FieldDef& def = schema.fields[size_t(field)];
        switch (def.type) {
        case FieldType::Integer:
            Number(cell.isNull ? 0 : cell.number);
            break;
        case FieldType::Time:
            Line(TimeText::Format(cell.isNull ? 0 : cell.number));
            break;
        case FieldType::Text:
            Text(cell.isNull ? QByteArray() : cell.text);
            break;
        }
    }
    // A code held as text is written as its number.
    void Code(const Row& row, int field) {
        const Cell& cell = row[size_t(field)];
        bool ok = false;
        const qint32 value = cell.isNull ? 0 : cell.text.toInt(&ok);
        Number(ok ? value : 0);
    }

    QByteArray Take() { return std::move(out_); }

  private:
    QByteArray out_;
};

} // namespace

QByteArray FormatProjectFile(const Project& project) {
    FileWriter w;
    const GlobalSettings& g = project.globals;
    w.Line("#ver:1.7");
    for (int i = 0; i < 4; ++i) {
        w.Time(g.Limit(i));
    }
    w.Text(g.passwordLevel1);
    w.Text(g.passwordLevel2);
    w.Text(g.passwordLevel3);
    w.Flag(g.staffPresent);
    w.Flag(g.autoChange);
    w.Time(g.autoChangeTime);

    project.MUW.ForEachRowInOrder([&](const Row& r) {
        w.Field(MUW::Schema(), r, MUW::nr_uw);
        for (int f :
             {MUW::w_systemie, MUW::zalaczanie, MUW::wylaczanie, MUW::test_petli, MUW::styki}) {
            w.Code(r, f);
        }
        w.Field(MUW::Schema(), r, MUW::nazwa_uw);
        for (int f : {MUW::wyl_stop, MUW::el_zal_1, MUW::el_zal_2, MUW::el_zal_3, MUW::el_zal_4}) {
            w.Code(r, f);
        }
        w.Field(MUW::Schema(), r, MUW::czas_t_d);
    });
    project.Strefy.ForEachRowInOrder([&](const Row& r) {
        for (int f : {Strefy::nr_str, Strefy::blok_str, Strefy::typ_str, Strefy::zdef_str,
                      Strefy::nazwa_strefy}) {
            w.Field(Strefy::Schema(), r, f);
        }
    });
    project.Tabela.ForEachRowInOrder([&](const Row& r) {
        w.Field(Tabela::Schema(), r, Tabela::nr_adr);
        w.Code(r, Tabela::w_systemie);
        w.Code(r, Tabela::blok_adr);
        w.Code(r, Tabela::typ_adr);
        w.Field(Tabela::Schema(), r, Tabela::nr_str);
        w.Field(Tabela::Schema(), r, Tabela::nazwa_adr);
    });
    project.CP.ForEachRowInOrder([&](const Row& r) {
        w.Field(CP::Schema(), r, CP::nr_cp);
        w.Code(r, CP::w_systemie);
    });
    for (TableId table : kAllTables) {
        const int choice = project.view.Filter(table);
        for (int option = 0; option < int(Describe(table).filters.size()); ++option) {
            w.Flag(option == choice);
        }
    }
    for (TableId table : kAllTables) {
        w.Number(project.view.SortColumn(table));
    }
    return w.Take();
}

namespace {

// The file a save writes: the path itself, or the end of the symbolic links it names, so
// that a link is written through and stays a link. Sets the reason when the target exists
// and is anything but a regular file, or the links go round in a loop.
QString OutputTarget(const QString& path, std::optional<QString>* refusal) {
#ifdef Q_OS_UNIX
    constexpr int kMaxLinks = 40; // as the kernel counts before it reports a loop
    QString current = path;
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(QFile::encodeName(current).constData(), &st) != 0) {
            if (errno != ENOENT) {
                *refusal = SystemReason(errno);
            }
            return current; // a new file (a missing folder is the save's to report)
        }
        if (S_ISREG(st.st_mode)) {
            return current;
        }
        if (!S_ISLNK(st.st_mode)) {
            *refusal = NotRegularFileText(st.st_mode);
            return current;
        }
        if (links == kMaxLinks) {
            *refusal = SystemReason(ELOOP);
            return current;
        }
        // One link at a time, relative to the link's folder, without cleaning ".." away.
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(QFile::encodeName(current).constData(), target.data(),
                                          size_t(target.size()));
        if (length < 0) {
            *refusal = SystemReason(errno);
            return current;
        }
        target.truncate(length);
        const QString next = QFile::decodeName(target);
        current =
            next.startsWith(QChar('/')) ? next : QFileInfo(current).path() + QChar('/') + next;
    }
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        *refusal = info.isDir() ? QStringLiteral("nie jest zwykłym plikiem (katalog)")
                                : QStringLiteral("nie jest zwykłym plikiem");
    }
    return info.isSymLink() ? info.symLinkTarget() : path;
#endif
}

// QFile takes a short write without giving the system's reason (it reports "Unknown
// error"), and a buffered write only fails at flush, where the same happens. Unbuffered,
// the rest is written again, and a write that takes nothing carries errno's reason.
std::optional<QString> WriteAll(QFileDevice& file, QByteArrayView bytes) {
    while (!bytes.isEmpty()) {
        errno = 0;
        const qint64 written = file.write(bytes.data(), bytes.size());
        if (written <= 0) {
            return errno != 0 ? SystemReason(errno) : file.errorString();
        }
        bytes = bytes.sliced(written);
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> OutputRefusal(const QString& path) {
    std::optional<QString> refusal;
    OutputTarget(path, &refusal);
    return refusal;
}

#ifdef Q_OS_WIN
namespace {

const QString kOpenElsewhere =
    QStringLiteral("plik jest otwarty w innym programie (zamknij go tam i zapisz ponownie)");

bool IsReadOnly(const QString& path) {
    const DWORD attributes = ::GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.utf16()));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// Windows' reason why the target could not be replaced, in Polish as elsewhere.
QString ReplaceFailureText(DWORD error, const QString& target) {
    const auto* name = reinterpret_cast<const wchar_t*>(target.utf16());
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return kOpenElsewhere;
    case ERROR_ACCESS_DENIED: {
        if (IsReadOnly(target)) {
            return QStringLiteral("plik jest tylko do odczytu");
        }
        // A program that holds the file open without leave to delete it refuses the
        // replacement with this same code: asking for that leave tells the two apart.
        const HANDLE handle =
            ::CreateFileW(name, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle);
        } else if (::GetLastError() == ERROR_SHARING_VIOLATION) {
            return kOpenElsewhere;
        }
        return SystemReason(EACCES);
    }
    }
    return WindowsErrorText(error);
}

// Moves the written file over the target in one step. Windows refuses that while another
// program holds the target open: a virus scanner looking at it for a moment is waited
// out, a program that keeps it open (a spreadsheet, an editor) is named as the reason.
std::optional<QString> ReplaceWith(const QString& written, const QString& target) {
    constexpr int kAttempts = 10;
    constexpr DWORD kPauseMs = 100;
    for (int attempt = 1;; ++attempt) {
        if (::MoveFileExW(reinterpret_cast<const wchar_t*>(written.utf16()),
                          reinterpret_cast<const wchar_t*>(target.utf16()),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return std::nullopt;
        }
        const DWORD error = ::GetLastError();
        const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                          (error == ERROR_ACCESS_DENIED && !IsReadOnly(target));
        if (!held || attempt == kAttempts) {
            return ReplaceFailureText(error, target);
        }
        ::Sleep(kPauseMs);
    }
}

} // namespace
#endif

#ifdef Q_OS_WIN
// QSaveFile renames over the target once and gives up when another program holds it: the
// same steps here, with the wait and the reason of ReplaceWith.
struct PendingFile::State {
    QFile file;
    QString target;
    bool committed = false;
    ~State() {
        if (!committed) {
            file.close();
            file.remove();
        }
    }
};
#else
struct PendingFile::State {
    explicit State(const QString& target) : file(target) {}
    QSaveFile file;
};
#endif

PendingFile::PendingFile() = default;
PendingFile::~PendingFile() = default;
PendingFile::PendingFile(PendingFile&&) noexcept = default;
PendingFile& PendingFile::operator=(PendingFile&&) noexcept = default;

std::optional<QString> PendingFile::Prepare(const QString& path, const QByteArray& bytes,
                                            std::optional<QFileDevice::Permissions> permissions) {
    state_.reset();
    std::optional<QString> refusal;
    const QString target = OutputTarget(path, &refusal);
    if (refusal) {
        return refusal;
    }
#ifdef Q_OS_WIN
    auto state = std::make_unique<State>();
    state->target = target;
    QFile& file = state->file;
    for (int attempt = 1;; ++attempt) {
        file.setFileName(target + QStringLiteral(".%1.tmp").arg(
                                      QRandomGenerator::global()->generate(), 8, 16, QChar('0')));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            break;
        }
        if (!file.exists() || attempt == 10) {
            const QString reason = ReplaceFailureText(::GetLastError(), file.fileName());
            state->committed = true; // nothing of ours to remove
            return reason;
        }
    }
    if (permissions && !file.setPermissions(*permissions)) {
        return file.errorString();
    }
    if (const auto reason = WriteAll(file, bytes)) {
        return reason;
    }
    // The data must be on disk before the rename makes it the file.
    if (!::FlushFileBuffers(reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle())))) {
        return ReplaceFailureText(::GetLastError(), file.fileName());
    }
    file.close();
#else
    auto state = std::make_unique<State>(target);
    QSaveFile& file = state->file;
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return errno != 0 ? SystemReason(errno) : file.errorString();
    }
    if (permissions && !file.setPermissions(*permissions)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (const auto reason = WriteAll(file, bytes)) {
        file.cancelWriting();
        return reason;
    }
    // The data must be on disk before the rename makes it the file.
    if (::fsync(file.handle()) != 0) {
        const QString reason = SystemReason(errno);
        file.cancelWriting();
        return reason;
    }
#endif
    state_ = std::move(state);
    return std::nullopt;
}

std::optional<QString> PendingFile::Commit() {
    if (!state_) {
        return QStringLiteral("plik nie został przygotowany");
    }
    const std::unique_ptr<State> state = std::move(state_);
#ifdef Q_OS_WIN
    if (const auto reason = ReplaceWith(state->file.fileName(), state->target)) {
        return reason; // the state's end removes the written file
    }
    state->committed = true;
    return std::nullopt;
#else
    errno = 0;
    const bool committed = state->file.commit();
    const int error = errno;
    if (!committed) {
        return error != 0 ? SystemReason(error) : state->file.errorString();
    }
    return std::nullopt;
#endif
}

std::optional<QString> WriteFileAtomically(const QString& path, const QByteArray& bytes,
                                           std::optional<QFileDevice::Permissions> permissions) {
    PendingFile file;
    if (const auto reason = file.Prepare(path, bytes, permissions)) {
        return reason;
    }
    return file.Commit();
}

SaveResult SaveProject(Project& project) {
    if (const auto error =
            WriteFileAtomically(project.ProjectFileName, FormatProjectFile(project))) {
        return {false, *error};
    }
    PropagateZoneInfo(project);
    ApplyViewState(project);
    project.SetProjectChanged(false);
    return {};
}
