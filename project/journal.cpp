/*
 * Keeps an append-only journal of operations in an SQLite file next to the project file, and saves
 * copies of the project file in it. Each entry is chained to the one before it by a SHA-256 hash
 * over its fields, and the project copies are stored compressed under their own hash. Journal
 * opens its connection lazily in Open, which creates the schema once inside a transaction. After a
 * failure, Close marks the connection stale and ReleaseOnFailure drops it. Entries added before a
 * path is known are numbered and chained in memory; Attach writes them out, and Entries and
 * Configuration merge them with the file. CheckChain re-verifies numbering, links, hashes and
 * copies, and ReadProjectSource turns "file@N" or "file@odbior" names into a stored copy.
 */
#include "journal.h"

#include "projectfile.h"
#include "systemerror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSysInfo>
#include <QVariant>

#include <atomic>
#include <set>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

// The schema, version 1. Written out in the README; a file without these tables is no
// journal of ours.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS configuration ("
    " hash TEXT PRIMARY KEY," // SHA-256 of the project file's bytes, hexadecimal
    " size INTEGER NOT NULL," // the project file's size in bytes
    " data BLOB NOT NULL)",   // the project file, compressed (zlib, RFC 1950)
    "CREATE TABLE IF NOT EXISTS entry ("
    " nr INTEGER PRIMARY KEY,"
    " time_utc TEXT NOT NULL,"
    " event INTEGER NOT NULL,"
    " what TEXT NOT NULL,"
    " user TEXT NOT NULL,"
    " host TEXT NOT NULL,"
    " engineer TEXT NOT NULL,"
    " port TEXT NOT NULL,"
    " items_done INTEGER NOT NULL,"
    " items_all INTEGER NOT NULL,"
    " outcome INTEGER NOT NULL,"
    " reason TEXT NOT NULL,"
    " differences INTEGER NOT NULL,"
    " project_sum TEXT NOT NULL,"
    " panel_sum TEXT NOT NULL,"
    " marks INTEGER NOT NULL,"
    " configuration TEXT NOT NULL," // configuration.hash, or empty
    " previous_hash TEXT NOT NULL,"
    " hash TEXT NOT NULL)",
};
// Written into the meta table under 'wersja' in the same transaction that creates the tables.
constexpr int kSchemaVersion = 1;

// Another writer (the program and the tool at once) holds a journal for one entry's
// transaction, a few milliseconds, but on a busy disk a run of its entries can keep it
// for a second or more, and an entry given up is an entry lost. Longer than this is
// something else, and the work the entry records must not wait for it.
constexpr int kBusyTimeoutMs = 4000;

// Used both to store the time and to build the entry hash. A time read back with ISODateWithMs and
// set to UTC therefore formats to the same text and hashes the same.
const QString kDateFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ");

// Lower-case hexadecimal, 64 characters. The stored hash columns and every comparison in this file
// use this one form, so a digest in another case would never match.
QByteArray Sha256Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// zlib's own format (without the length Qt puts in front), so that sqlite3 and any zlib
// tool can get a configuration out.
QByteArray Compress(const QByteArray& bytes) {
    // qCompress puts a 4-byte big-endian length in front of the zlib stream; mid(4) drops it, and
    // level 9 is the strongest compression.
    return qCompress(bytes, 9).mid(4);
}

// Rebuilds the length prefix qUncompress expects from the size stored beside the data. For
// example, size 70000 (0x11170) gives the bytes 00 01 11 70. A size outside 0..kMaxProjectFileSize
// is refused before any allocation. The result is empty on bad input, so the caller's hash
// comparison then fails rather than matching.
QByteArray Uncompress(const QByteArray& data, qint64 size) {
    if (size < 0 || size > kMaxProjectFileSize) {
        return {};
    }
    // Fewer than two bytes cannot even hold the zlib header.
    if (data.size() < 2) {
        return {};
    }
    QByteArray framed(4, '\0');
    framed[0] = char((size >> 24) & 0xff);
    framed[1] = char((size >> 16) & 0xff);
    framed[2] = char((size >> 8) & 0xff);
    framed[3] = char(size & 0xff);
    return qUncompress(framed + data);
}

// Prefers the effective user's account name on Unix, then USER, then USERNAME; the result may
// still be empty when none is set.
QString SystemUser() {
#ifdef Q_OS_UNIX
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) {
        return QString::fromLocal8Bit(pw->pw_name);
    }
#endif
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? qEnvironmentVariable("USERNAME") : user;
}

// Why SQLite refused, in Polish; its own text is English and names no cause a user knows.
QString SqlReason(const QSqlError& error, const QString& path) {
    // SQLite's extended result codes carry the primary code in the low byte. For example, 778 &
    // 0xff is 10, which falls under SQLITE_IOERR and gives the EIO text. A code that is not a
    // number skips the switch and SQLite's own text is used.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (ok) {
        switch (code) {
        case 5: // SQLITE_BUSY
        case 6: // SQLITE_LOCKED
            return QStringLiteral("dziennik jest zajęty przez inny program");
        case 8: // SQLITE_READONLY
            return QStringLiteral("plik lub nośnik tylko do odczytu");
        case 13: // SQLITE_FULL
            return SystemErrorText(ENOSPC);
        case 14: { // SQLITE_CANTOPEN
            // Tells a missing folder (ENOENT) and a new file in a folder that cannot be written
            // (EACCES) apart from other open failures.
            const QFileInfo folder(QFileInfo(path).absolutePath());
            if (!folder.exists()) {
                return SystemErrorText(ENOENT);
            }
            if (!QFileInfo(path).exists() && !folder.isWritable()) {
                return SystemErrorText(EACCES);
            }
            return QStringLiteral("nie można otworzyć pliku");
        }
        case 11: // SQLITE_CORRUPT
        case 26: // SQLITE_NOTADB
            return QStringLiteral("plik jest uszkodzony albo nie jest dziennikiem");
        case 10: // SQLITE_IOERR
            return SystemErrorText(EIO);
        case 23: // SQLITE_AUTH
        case 3:  // SQLITE_PERM
            return SystemErrorText(EACCES);
        default:
            break;
        }
    }
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("nieznany błąd") : text;
}

// Every message names the journal by its native path, so the user can find the file.
QString Problem(const QString& path, const QString& reason) {
    return QStringLiteral("Dziennik %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

// The column indexes follow kEntryColumns. The stored text is UTC with a trailing Z, and the spec
// is forced to UTC so that the hash recomputed in CheckChain formats the same time.
JournalEntry EntryFrom(const QSqlQuery& q) {
    JournalEntry e;
    e.number = q.value(0).toInt();
    e.time = QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs);
    e.time.setTimeSpec(Qt::UTC);
    e.event = JournalEvent(q.value(2).toInt());
    e.what = q.value(3).toString();
    e.user = q.value(4).toString();
    e.host = q.value(5).toString();
    e.engineer = q.value(6).toString();
    e.port = q.value(7).toString();
    e.itemsDone = q.value(8).toInt();
    e.itemsAll = q.value(9).toInt();
    e.outcome = JournalOutcome(q.value(10).toInt());
    e.reason = q.value(11).toString();
    e.differences = q.value(12).toInt();
    e.projectSum = q.value(13).toString();
    e.panelSum = q.value(14).toString();
    e.marks = q.value(15).toInt();
    e.configurationHash = q.value(16).toString().toLatin1();
    e.previousHash = q.value(17).toString().toLatin1();
    e.hash = q.value(18).toString().toLatin1();
    return e;
}

// A bound QString() is NULL to SQLite; the columns hold text, empty or not.
QVariant Text(const QString& text) {
    // Keeps the NOT NULL text columns satisfied, so an empty field reads back as "" and hashes the
    // same as before it was stored.
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// Shared by the INSERT and the SELECT. The bind order in AddToFile and the indexes in EntryFrom
// must follow this order.
const char* const kEntryColumns =
    "nr, time_utc, event, what, user, host, engineer, port, items_done, items_all, outcome, "
    "reason, differences, project_sum, panel_sum, marks, configuration, previous_hash, hash";

} // namespace

QString JournalEventText(JournalEvent event) {
    // An event number outside the enum, such as one read from a file written by a newer schema,
    // falls out of the switch and shows "?".
    switch (event) {
    case JournalEvent::Save:
        return QStringLiteral("Zapis");
    case JournalEvent::Send:
        return QStringLiteral("Wysłanie");
    case JournalEvent::Read:
        return QStringLiteral("Odczyt");
    case JournalEvent::Compare:
        return QStringLiteral("Porównanie z centralą");
    case JournalEvent::Import:
        return QStringLiteral("Import");
    case JournalEvent::Report:
        return QStringLiteral("Raport");
    case JournalEvent::HandOver:
        return QStringLiteral("Stan odbioru");
    case JournalEvent::Moved:
        return QStringLiteral("Przeniesienie dziennika");
    }
    return QStringLiteral("?");
}

QString JournalOutcomeText(JournalOutcome outcome) {
    switch (outcome) {
    case JournalOutcome::Done:
        return QStringLiteral("wykonano");
    case JournalOutcome::Failed:
        return QStringLiteral("błąd");
    case JournalOutcome::Interrupted:
        return QStringLiteral("przerwano");
    }
    return QStringLiteral("?");
}

QString JournalEntry::OutcomeText() const {
    // Polish plural for a comparison count. Tracing the branches: 1 gives "różnica", 3 and 22 give
    // "różnice", and 12, 13, 14, 25 give "różnic", because the tens check excludes 12–14. Zero
    // reads as "zgodna". A negative count falls through to the plain outcome text.
    if (event == JournalEvent::Compare && outcome == JournalOutcome::Done && differences >= 0) {
        if (differences == 0) {
            return QStringLiteral("zgodna");
        }
        const int n = differences;
        const int tens = n % 100;
        const char* noun = n == 1                                                     ? "różnica"
                           : (n % 10 >= 2 && n % 10 <= 4 && (tens < 12 || tens > 14)) ? "różnice"
                                                                                      : "różnic";
        return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(noun));
    }
    const QString text = JournalOutcomeText(outcome);
    // The reason is shown only for an outcome that is not Done; a Done entry shows the outcome
    // alone even when a reason is set.
    return reason.isEmpty() || outcome == JournalOutcome::Done
               ? text
               : text + QStringLiteral(": ") + reason;
}

QByteArray JournalEntryHash(const JournalEntry& e) {
    // Every field in a fixed order, each ended by a separator no field holds.
    QByteArray content;
    auto add = [&](const QString& text) {
        content += text.toUtf8();
        content += '\x1f';
    };
    add(QString::number(e.number));
    add(e.time.toUTC().toString(kDateFormat));
    add(QString::number(int(e.event)));
    add(e.what);
    add(e.user);
    add(e.host);
    add(e.engineer);
    add(e.port);
    add(QString::number(e.itemsDone));
    add(QString::number(e.itemsAll));
    add(QString::number(int(e.outcome)));
    add(e.reason);
    add(QString::number(e.differences));
    add(e.projectSum);
    add(e.panelSum);
    add(QString::number(e.marks));
    add(QString::fromLatin1(e.configurationHash));
    add(QString::fromLatin1(e.previousHash));
    return Sha256Hex(content);
}

// Owns one named Qt SQL connection; the Journal drops it by resetting db_.
struct Journal::Database {
    QString name;
    bool schemaReady = false;
    ~Database() {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen()) {
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
    }
    // Passing false means Db() never reopens a closed connection by itself.
    QSqlDatabase Db() const { return QSqlDatabase::database(name, false); }
};

QString Journal::PathFor(const QString& projectFile) {
    // Swaps a case-insensitive .prc ending for .dziennik in the same folder. For example,
    // "Obiekt.PRC" gives "Obiekt.dziennik", while "a.txt" gives "a.txt.dziennik".
    const QFileInfo info(projectFile);
    QString name = info.fileName();
    if (name.endsWith(QStringLiteral(".prc"), Qt::CaseInsensitive)) {
        name.chop(4);
    }
    return QDir(info.path()).filePath(name + QStringLiteral(".dziennik"));
}

Journal::Journal() = default;

Journal::~Journal() = default;

Journal::ReleaseOnFailure::~ReleaseOnFailure() {
    // The queries of the operation are gone by now: let go of the file at once, so that a
    // damaged journal can be moved aside or removed while the program runs (Windows keeps
    // an open file from being removed).
    if (journal_.reopen_) {
        // Close only set the flag; here, once the failing call returns, the connection and its
        // file handle are actually released.
        journal_.db_.reset();
        journal_.reopen_ = false;
    }
}

void Journal::Close() const {
    // Queries may still be alive up the stack; the connection goes at the next Open.
    reopen_ = true;
}

Journal::Database* Journal::Open(bool forWriting, QString* problem) const {
    // No path means entries are kept in memory only, so callers fall back to the pending list with
    // no problem set.
    if (path_.isEmpty()) {
        return nullptr;
    }
    // A connection marked stale by Close is dropped here, so a moved, damaged or vanished file is
    // opened afresh.
    if (reopen_) {
        db_.reset();
        reopen_ = false;
    }
    // A read of a journal that does not exist returns null without a problem, and leaves the file
    // uncreated.
    if (!forWriting && !QFileInfo::exists(path_)) {
        return nullptr; // nothing written yet; listing must not make the file
    }
    if (!db_) {
        // Qt connection names are global to the process, so each Database gets a fresh number even
        // across several Journal objects.
        static std::atomic<int> counter{0};
        auto database = std::make_unique<Database>();
        database->name = QStringLiteral("kvn80-journal-%1").arg(++counter);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), database->name);
        if (!db.isValid()) {
            if (problem) {
                *problem = Problem(path_, QStringLiteral("brak sterownika SQLite (pakiet "
                                                         "libqt6sql6-sqlite)"));
            }
            return nullptr;
        }
        db.setDatabaseName(path_);
        // Another writer's lock is waited on for kBusyTimeoutMs instead of failing at once with
        // SQLITE_BUSY.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (!db.open()) {
            if (problem) {
                *problem = Problem(path_, SqlReason(db.lastError(), path_));
            }
            return nullptr;
        }
        db_ = std::move(database);
    }
    // The schema is checked once per connection; a reopened connection checks again.
    if (!db_->schemaReady) {
        QSqlDatabase db = db_->Db();
        QSqlQuery q(db);
        // A failure here rolls back any open transaction and marks the connection stale, so the
        // next Open starts over.
        auto failed = [&](const QSqlQuery& query) {
            if (problem) {
                *problem = Problem(path_, SqlReason(query.lastError(), path_));
            }
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            Close();
            return nullptr;
        };
        int all = 0;
        int tables = 0;
        // Counts every table and the tables with our three names. With no tables, sum() gives
        // NULL, which reads as 0.
        auto readSchema = [&] {
            if (!q.exec(QStringLiteral("SELECT count(*), sum(name IN ('entry', "
                                       "'configuration', 'meta')) FROM sqlite_master "
                                       "WHERE type = 'table'"))) {
                return false;
            }
            q.next();
            all = q.value(0).toInt();
            tables = q.value(1).toInt();
            q.finish();
            return true;
        };
        // Reading the schema is the first touch of the file: a file that is no database
        // fails here.
        if (!readSchema()) {
            return failed(q);
        }
        // Only a writer creates the schema; a reader that finds an empty database returns null
        // below.
        if (all == 0 && forWriting) {
            // The program and the tool may meet a new journal at once: the schema goes in
            // as one transaction, looked at again inside it, so that neither ever sees half
            // of it (half a schema reads as another program's database, for good).
            if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")) || !readSchema()) {
                return failed(q);
            }
            if (all == 0) {
                for (const char* statement : kSchema) {
                    if (!q.exec(QString::fromLatin1(statement))) {
                        return failed(q);
                    }
                }
                if (!q.exec(QStringLiteral("INSERT OR IGNORE INTO meta VALUES ('wersja', '%1')")
                                .arg(kSchemaVersion))) {
                    return failed(q);
                }
                // Lets the ownership check below pass for the tables just made.
                all = tables = 3;
            }
            if (!q.exec(QStringLiteral("COMMIT"))) {
                return failed(q);
            }
        }
        // Rejects, for example, a file holding only an entry table, or some other program's
        // tables. Extra tables beside our three still pass, because only the count of our names is
        // checked.
        if (all != 0 && tables != 3) {
            // Another program's database under this name: never write into it.
            if (problem) {
                *problem = Problem(path_, QStringLiteral("plik nie jest dziennikiem"));
            }
            return nullptr;
        }
        if (all == 0 && !forWriting) {
            return nullptr; // an empty file: no entries yet
        }
        // Set only after the schema is present and ours; every early return leaves it false, so it
        // is checked again.
        db_->schemaReady = true;
    }
    return db_.get();
}

std::optional<QString> Journal::Attach(const QString& path) {
    // A new path drops the old connection. The same path keeps it, so repeated Attach calls cost
    // nothing.
    if (path != path_) {
        db_.reset();
        path_ = path;
    }
    // Writes the in-memory entries oldest first. AddToFile renumbers and re-chains each one after
    // the file's last entry. On the first failure the failed entry and those after it stay pending
    // for a later Attach, and their copies are kept too.
    while (!pending_.empty()) {
        JournalEntry entry = pending_.front();
        QByteArray configuration;
        if (!entry.configurationHash.isEmpty()) {
            configuration = pendingConfigurations_[entry.configurationHash];
        }
        if (auto problem = AddToFile(entry, configuration)) {
            return problem;
        }
        pending_.erase(pending_.begin());
    }
    pendingConfigurations_.clear();
    return std::nullopt;
}

std::optional<QString> Journal::MoveTo(const QString& path, JournalEntry entry) {
    std::optional<QString> problem;
    const QString from = path_;
    // Copies the old journal only when it exists and the target does not. An existing target is
    // simply attached to and continued.
    if (!from.isEmpty() && QFileInfo::exists(from) && !QFileInfo::exists(path)) {
        QString openProblem;
        if (Database* d = Open(false, &openProblem)) {
            QSqlQuery q(d->Db());
            // A consistent copy even while another program writes the journal.
            q.prepare(QStringLiteral("VACUUM INTO ?"));
            q.addBindValue(path);
            if (!q.exec()) {
                problem = Problem(path, SqlReason(q.lastError(), path));
            }
        } else {
            problem = openProblem;
        }
    }
    // A failed copy does not stop the move: the journal is attached and the entry added anyway.
    // Both problems are joined by a newline.
    if (auto attached = Attach(path)) {
        return attached;
    }
    if (auto added = Add(std::move(entry))) {
        return problem ? *problem + QLatin1Char('\n') + *added : *added;
    }
    return problem;
}

std::optional<QString> Journal::Add(JournalEntry entry, const QByteArray& configuration) {
    // Fills the time, user and host only when the caller left them empty. The configuration hash
    // is always recomputed from the bytes passed in, so any hash the caller set is overwritten.
    if (entry.time.isNull()) {
        entry.time = QDateTime::currentDateTimeUtc();
    }
    entry.time = entry.time.toUTC();
    if (entry.user.isEmpty()) {
        entry.user = SystemUser();
    }
    if (entry.host.isEmpty()) {
        entry.host = QSysInfo::machineHostName();
    }
    entry.configurationHash = configuration.isEmpty() ? QByteArray() : Sha256Hex(configuration);
    if (path_.isEmpty()) {
        // Without a file, entries are numbered and chained in memory; Attach later replaces the
        // number, previousHash and hash.
        entry.number = pending_.empty() ? 1 : pending_.back().number + 1;
        entry.previousHash = pending_.empty() ? QByteArray() : pending_.back().hash;
        entry.hash = JournalEntryHash(entry);
        if (!configuration.isEmpty()) {
            pendingConfigurations_.emplace(entry.configurationHash, configuration);
        }
        pending_.push_back(std::move(entry));
        return std::nullopt;
    }
    // Drops the connection when the write fails, so a damaged journal is not held open by the
    // program.
    const ReleaseOnFailure release(*this);
    return AddToFile(entry, configuration);
}

std::optional<QString> Journal::AddToFile(JournalEntry& entry, const QByteArray& configuration) {
    QString problem;
    Database* d = Open(true, &problem);
    if (!d) {
        return problem;
    }
    QSqlDatabase db = d->Db();
    auto fail = [&](const QSqlQuery& q) {
        const QString reason = Problem(path_, SqlReason(q.lastError(), path_));
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        Close(); // a damaged or vanished file is opened afresh next time
        return reason;
    };
    QSqlQuery q(db);
    // Taken before the last entry is read, so that two writers never chain to one entry.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        return fail(q);
    }
    if (!q.exec(QStringLiteral("SELECT nr, hash FROM entry ORDER BY nr DESC LIMIT 1"))) {
        return fail(q);
    }
    if (q.next()) {
        entry.number = q.value(0).toInt() + 1;
        entry.previousHash = q.value(1).toString().toLatin1();
    } else {
        entry.number = 1;
        entry.previousHash.clear();
    }
    entry.hash = JournalEntryHash(entry);
    // INSERT OR IGNORE stores each distinct project copy once, however many entries refer to it.
    // The uncompressed size goes with it, because Uncompress needs it to rebuild the length
    // prefix.
    if (!configuration.isEmpty()) {
        q.prepare(QStringLiteral("INSERT OR IGNORE INTO configuration (hash, size, data) "
                                 "VALUES (?, ?, ?)"));
        q.addBindValue(QString::fromLatin1(entry.configurationHash));
        q.addBindValue(configuration.size());
        q.addBindValue(Compress(configuration));
        if (!q.exec()) {
            return fail(q);
        }
    }
    q.prepare(QStringLiteral("INSERT INTO entry (%1) VALUES "
                             "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                  .arg(QString::fromLatin1(kEntryColumns)));
    q.addBindValue(entry.number);
    q.addBindValue(entry.time.toString(kDateFormat));
    q.addBindValue(int(entry.event));
    q.addBindValue(Text(entry.what));
    q.addBindValue(Text(entry.user));
    q.addBindValue(Text(entry.host));
    q.addBindValue(Text(entry.engineer));
    q.addBindValue(Text(entry.port));
    q.addBindValue(entry.itemsDone);
    q.addBindValue(entry.itemsAll);
    q.addBindValue(int(entry.outcome));
    q.addBindValue(Text(entry.reason));
    q.addBindValue(entry.differences);
    q.addBindValue(Text(entry.projectSum));
    q.addBindValue(Text(entry.panelSum));
    q.addBindValue(entry.marks);
    q.addBindValue(Text(QString::fromLatin1(entry.configurationHash)));
    q.addBindValue(Text(QString::fromLatin1(entry.previousHash)));
    q.addBindValue(Text(QString::fromLatin1(entry.hash)));
    if (!q.exec()) {
        return fail(q);
    }
    // The entry and its copy become visible together, or, after a ROLLBACK in fail, not at all.
    if (!q.exec(QStringLiteral("COMMIT"))) {
        return fail(q);
    }
    return std::nullopt;
}

std::vector<JournalEntry> Journal::Entries(QString* problem) const {
    // Returns the file's entries in number order, then the pending ones. When the file cannot be
    // opened, only the pending ones are returned and problem tells why.
    const ReleaseOnFailure release(*this);
    std::vector<JournalEntry> entries;
    if (Database* d = Open(false, problem)) {
        QSqlQuery q(d->Db());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT %1 FROM entry ORDER BY nr")
                        .arg(QString::fromLatin1(kEntryColumns)))) {
            if (problem) {
                *problem = Problem(path_, SqlReason(q.lastError(), path_));
            }
            Close();
            return entries;
        }
        while (q.next()) {
            entries.push_back(EntryFrom(q));
        }
    }
    entries.insert(entries.end(), pending_.begin(), pending_.end());
    return entries;
}

std::optional<QByteArray> Journal::Configuration(const QByteArray& hash, QString* problem) const {
    const ReleaseOnFailure release(*this);
    // Pending copies are looked up first, so entries not yet written can still be read back.
    if (const auto it = pendingConfigurations_.find(hash); it != pendingConfigurations_.end()) {
        return it->second;
    }
    Database* d = Open(false, problem);
    if (!d) {
        return std::nullopt;
    }
    QSqlQuery q(d->Db());
    q.prepare(QStringLiteral("SELECT size, data FROM configuration WHERE hash = ?"));
    q.addBindValue(QString::fromLatin1(hash));
    if (!q.exec()) {
        if (problem) {
            *problem = Problem(path_, SqlReason(q.lastError(), path_));
        }
        Close();
        return std::nullopt;
    }
    if (!q.next()) {
        if (problem) {
            *problem = Problem(path_, QStringLiteral("brak konfiguracji wpisu"));
        }
        return std::nullopt;
    }
    QByteArray bytes = Uncompress(q.value(1).toByteArray(), q.value(0).toLongLong());
    // The stored copy must hash to the key it was fetched by. A bad size or corrupt data makes
    // Uncompress return empty bytes, whose hash never matches.
    if (Sha256Hex(bytes) != hash) {
        if (problem) {
            *problem = Problem(path_, QStringLiteral("konfiguracja wpisu jest uszkodzona"));
        }
        return std::nullopt;
    }
    return bytes;
}

std::optional<JournalEntry> Journal::HandOver(QString* problem) const {
    // Only the latest HandOver entry counts. Its marks field holds the number of the entry it
    // marks. When that number exists nowhere, the result is empty, even if an older HandOver
    // points to a valid entry.
    const ReleaseOnFailure release(*this);
    const std::vector<JournalEntry> entries = Entries(problem);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->event == JournalEvent::HandOver) {
            for (const JournalEntry& e : entries) {
                if (e.number == it->marks) {
                    return e;
                }
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<JournalBreak> Journal::CheckChain(QString* problem) const {
    const ReleaseOnFailure release(*this);
    const std::vector<JournalEntry> entries = Entries(problem);
    // Every configuration kept is checked once against its hash, in one pass.
    std::set<QByteArray> sound;
    // Collects the hashes of every stored copy that still matches. The check below then costs a
    // set lookup per entry, rather than a decompression per entry.
    for (const auto& [hash, bytes] : pendingConfigurations_) {
        if (Sha256Hex(bytes) == hash) {
            sound.insert(hash);
        }
    }
    if (Database* d = Open(false, problem)) {
        QSqlQuery q(d->Db());
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("SELECT hash, size, data FROM configuration"))) {
            while (q.next()) {
                const QByteArray hash = q.value(0).toString().toLatin1();
                if (Sha256Hex(Uncompress(q.value(2).toByteArray(), q.value(1).toLongLong())) ==
                    hash) {
                    sound.insert(hash);
                }
            }
        } else if (problem) {
            *problem = Problem(path_, SqlReason(q.lastError(), path_));
        }
    }
    QByteArray previous;
    int expected = 1;
    // Stops at the first break. For example, entries 1, 2, 4 give "brak wpisu nr 3" at entry 4,
    // while a repeated or lower number gives "numer poza kolejnością".
    for (const JournalEntry& e : entries) {
        if (e.number != expected) {
            return JournalBreak{e.number, e.number > expected
                                              ? QStringLiteral("brak wpisu nr %1").arg(expected)
                                              : QStringLiteral("numer poza kolejnością")};
        }
        if (e.previousHash != previous) {
            return JournalBreak{e.number, QStringLiteral("nie wynika z poprzedniego wpisu")};
        }
        if (JournalEntryHash(e) != e.hash) {
            return JournalBreak{e.number, QStringLiteral("treść wpisu zmieniona")};
        }
        if (!e.configurationHash.isEmpty() && !sound.count(e.configurationHash)) {
            return JournalBreak{e.number,
                                QStringLiteral("konfiguracja wpisu zmieniona albo usunięta")};
        }
        previous = e.hash;
        ++expected;
    }
    return std::nullopt;
}

ProjectSource ParseProjectSource(const QString& name) {
    // Splits "plik.prc@12" into file plik.prc and entry 12, and "plik.prc@odbior" into a hand-over
    // request. A name that exists as a file, or has no '@' after its first character, is taken
    // whole.
    ProjectSource source;
    source.projectFile = name;
    const int at = name.lastIndexOf(QLatin1Char('@'));
    if (at <= 0 || QFileInfo::exists(name)) {
        return source;
    }
    const QString tail = name.mid(at + 1);
    if (tail == QStringLiteral("odbior") || tail == QStringLiteral("odbiór")) {
        source.projectFile = name.left(at);
        source.handOver = true;
        return source;
    }
    bool ok = false;
    const int entry = tail.toInt(&ok);
    // Only a positive decimal without a leading '+' counts as an entry. "x@0", "x@-3" and "x@abc"
    // stay whole file names.
    if (ok && entry > 0 && !tail.startsWith(QLatin1Char('+'))) {
        source.projectFile = name.left(at);
        source.entry = entry;
    }
    return source;
}

QString ProjectSource::Describe() const {
    const QString file = QDir::toNativeSeparators(projectFile);
    if (handOver) {
        return QStringLiteral("%1, stan odbioru z dziennika").arg(file);
    }
    if (entry > 0) {
        return QStringLiteral("%1, wpis %2 dziennika").arg(file).arg(entry);
    }
    return file;
}

std::optional<QByteArray> ReadProjectSource(const ProjectSource& source, QString* problem,
                                            JournalEntry* kept) {
    if (problem) {
        problem->clear();
    }
    // A plain file is read with the same size limit the journal's copies are held to.
    if (!source.handOver && source.entry == 0) {
        QByteArray bytes;
        if (const auto refusal = ReadRegularFile(source.projectFile, kMaxProjectFileSize, &bytes)) {
            if (problem) {
                *problem = QStringLiteral("%1: %2").arg(
                    QDir::toNativeSeparators(source.projectFile), refusal->reason);
            }
            return std::nullopt;
        }
        return bytes;
    }
    Journal journal;
    const QString path = Journal::PathFor(source.projectFile);
    // Checked here because a read-only Open of a missing journal returns null with no problem,
    // which would leave the message empty.
    if (!QFileInfo::exists(path)) {
        if (problem) {
            *problem = Problem(path, SystemErrorText(ENOENT));
        }
        return std::nullopt;
    }
    journal.Attach(path);
    std::optional<JournalEntry> entry;
    if (source.handOver) {
        entry = journal.HandOver(problem);
        if (!entry) {
            // The problem is cleared at the start, so an empty one here means nothing failed: the
            // state was simply not marked.
            if (problem && problem->isEmpty()) {
                *problem = Problem(path, QStringLiteral("nie oznaczono stanu odbioru"));
            }
            return std::nullopt;
        }
    } else {
        // If numbers repeat in a damaged journal, the last matching entry wins.
        for (const JournalEntry& e : journal.Entries(problem)) {
            if (e.number == source.entry) {
                entry = e;
            }
        }
        if (!entry) {
            if (problem && problem->isEmpty()) {
                *problem = Problem(path, QStringLiteral("brak wpisu nr %1").arg(source.entry));
            }
            return std::nullopt;
        }
    }
    if (entry->configurationHash.isEmpty()) {
        if (problem) {
            *problem = Problem(
                path, QStringLiteral("wpis nr %1 nie zawiera konfiguracji").arg(entry->number));
        }
        return std::nullopt;
    }
    // kept is filled before the copy is read, so it can be set even when reading the configuration
    // then fails.
    if (kept) {
        *kept = *entry;
    }
    return journal.Configuration(entry->configurationHash, problem);
}
