#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// The project's journal: every save, transfer, comparison, import and report, with the
// configuration it concerned, kept in an SQLite file beside the project ("budynek.prc"
// keeps "budynek.dziennik"), so that the history of a system travels with its project.
//
// Each entry holds the SHA-256 of the entry before it and of its own content (its
// configuration included), so an entry changed, removed or put in outside the program
// breaks the chain from that entry on. Entries are only ever added, each in a transaction
// of its own: a crash loses at most the entry being written, and the program and the
// command-line tool can write one journal at the same time.
//
// Writing the journal never stops the work it records: every operation gives back the
// reason it failed, for the caller to show, and nothing else.

// What an entry records. The numbers are stored; never renumber them.
enum class JournalEvent {
    Save = 1,     // a save that changed the project file
    Send = 2,     // a transfer to the panel
    Read = 3,     // a transfer from the panel into the project
    Compare = 4,  // a comparison with the panel
    Import = 5,   // tables taken from spreadsheet files
    Report = 6,   // a report printed or written
    HandOver = 7, // the configuration of an entry marked as the one handed over
    Moved = 8,    // the journal taken along to a project saved under a new name
};
QString JournalEventText(JournalEvent event); // "Zapis", "Wysłanie", ...

enum class JournalOutcome { Done = 1, Failed = 2, Interrupted = 3 };
QString JournalOutcomeText(JournalOutcome outcome); // "wykonano", "błąd", "przerwano"

struct JournalEntry {
    int number = 0; // 1, 2, ... in the order written; set by the journal
    QDateTime time; // UTC; set by the journal when left null
    JournalEvent event = JournalEvent::Save;
    QString what;     // the command or mode ("Wyślij wszystko", "Pobierz zaznaczone: Adresy")
    QString user;     // the system user; set by the journal when left empty
    QString host;     // the computer; set by the journal when left empty
    QString engineer; // as last typed for the report
    QString port;
    int itemsDone = -1; // transfers: items done of all; -1 elsewhere
    int itemsAll = -1;
    JournalOutcome outcome = JournalOutcome::Done;
    QString reason;               // failed: the error's reason; interrupted: what reached the panel
    int differences = -1;         // comparisons: differences found (0: equal); -1 elsewhere
    QString projectSum;           // the project's ConfigurationFingerprint
    QString panelSum;             // the panel's, where the panel was read; empty elsewhere
    int marks = 0;                // hand-over mark: the entry whose configuration was handed over
    QByteArray configurationHash; // SHA-256 (hex) of the configuration; empty: none kept
    QByteArray previousHash;      // the chain: the entry before's hash (empty for the first)
    QByteArray hash;              // this entry's content, previousHash included

    // "wykonano", "błąd: <reason>", "przerwano: <reason>", for a comparison "zgodna" or
    // "12 różnic".
    QString OutcomeText() const;
};

// Where the chain of a journal is broken: the first entry that is not what the program
// wrote, and why.
struct JournalBreak {
    int entry = 0;
    QString reason;
};

class Journal {
  public:
    // The journal of a project file: the same name with ".dziennik" in place of ".prc" (or
    // added, for another extension).
    static QString PathFor(const QString& projectFile);

    // A journal without a file: entries are kept in memory until Attach.
    Journal();
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // The file entries go to; empty while they are kept in memory.
    QString Path() const { return path_; }

    // Uses the journal file at path from now on (created with its first entry). Entries
    // kept in memory are added to it, after those it holds. The reason when they could not
    // be (they stay in memory for the next try).
    std::optional<QString> Attach(const QString& path);

    // Takes the journal along to a project saved under a new name: the file is copied to
    // path unless a journal is already there (never overwritten: it belongs to what was
    // saved there before, and entries are added to it instead), then the journal is
    // attached there. `entry` (its event Moved) is added to say where it came from.
    std::optional<QString> MoveTo(const QString& path, JournalEntry entry);

    // Adds an entry with the configuration it concerns (a project file's bytes; empty for
    // none), keeping each distinct configuration once. Number, time, user, host and the
    // hashes are set here. The reason when it could not be written; in memory it cannot
    // fail.
    std::optional<QString> Add(JournalEntry entry, const QByteArray& configuration = {});

    // The entries, oldest first, and the reason they could not be read (a file that is no
    // journal, damaged, unreadable). A journal whose file does not exist yet has none.
    std::vector<JournalEntry> Entries(QString* problem = nullptr) const;
    // The configuration kept with an entry (by its configurationHash).
    std::optional<QByteArray> Configuration(const QByteArray& hash,
                                            QString* problem = nullptr) const;
    // The entry the last hand-over mark names.
    std::optional<JournalEntry> HandOver(QString* problem = nullptr) const;

    // The first entry changed, removed or added outside the program, or nothing when the
    // chain holds; the reason the journal could not be read goes to problem.
    std::optional<JournalBreak> CheckChain(QString* problem = nullptr) const;

  private:
    struct Database;
    // Closes a connection an operation gave up on as soon as the operation ends.
    class ReleaseOnFailure {
      public:
        explicit ReleaseOnFailure(const Journal& journal) : journal_(journal) {}
        ~ReleaseOnFailure();

      private:
        const Journal& journal_;
    };
    std::optional<QString> AddToFile(JournalEntry& entry, const QByteArray& configuration);
    Database* Open(bool forWriting, QString* problem) const;
    void Close() const;

    QString path_;
    mutable std::unique_ptr<Database> db_;
    mutable bool reopen_ = false;
    // Kept in memory while there is no file.
    std::vector<JournalEntry> pending_;
    std::map<QByteArray, QByteArray> pendingConfigurations_;
};

// The chain hash of an entry's content (its configurationHash and previousHash included).
QByteArray JournalEntryHash(const JournalEntry& entry);

// A project to compare, named as the command-line tool and the program take it:
// "budynek.prc" is the file itself, "budynek.prc@12" the configuration journal entry 12
// holds and "budynek.prc@odbior" the one marked as handed over. A name that is an existing
// file is always that file, even with "@" in it.
struct ProjectSource {
    QString projectFile; // the file, or the project whose journal is meant
    int entry = 0;       // 0: the file itself; else the journal entry
    bool handOver = false;
    QString Describe() const; // "budynek.prc", "budynek.prc, wpis 12 dziennika", ...
};
ProjectSource ParseProjectSource(const QString& name);

// The bytes of the project a source names (a project file's bytes), or the reason they
// cannot be had; the journal entry that kept them, for a source in the journal.
std::optional<QByteArray> ReadProjectSource(const ProjectSource& source, QString* problem,
                                            JournalEntry* entry = nullptr);
