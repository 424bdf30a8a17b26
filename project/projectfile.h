#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QTime>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class Project;
class Session;

// The ".prc" project file: one value per line, CR LF, Windows-1250, first line "#ver:1.7".

constexpr int kMaxTokenLength = 79;

// A full project is about 19 kB; anything much larger is not a project file, and is
// refused before it is read.
constexpr qint64 kMaxProjectFileSize = 1024 * 1024;

// The version compared as text, character by character: "1.10" is older than "1.7".
bool VersionAtLeast(QByteArrayView version, QByteArrayView reference);

// Everything a project file holds, read and checked but not yet applied.
struct ProjectFileData {
    QByteArray version;
    std::array<QTime, 4> limits;         // TAR, TP, TS, TSA, already snapped
    std::array<QByteArray, 3> passwords; // levels 1 to 3
    bool staffPresent = false;
    bool autoChange = false;
    QTime autoChangeTime{0, 0, 0};

    struct Device {
        qint32 nr_uw, w_systemie, zalaczanie, wylaczanie, test_petli, styki;
        QByteArray nazwa_uw;
        qint32 wyl_stop;
        std::array<qint32, 4> el_zal;
        int czas_t_d; // msecs
    };
    struct Zone {
        qint32 nr_str, blok_str, typ_str, zdef_str;
        QByteArray nazwa_strefy;
    };
    struct Address {
        qint32 nr_adr, w_systemie, blok_adr, typ_adr, nr_str;
        QByteArray nazwa_adr;
    };
    struct SubPanel {
        qint32 nr_cp, w_systemie;
    };
    std::vector<Device> devices;
    std::vector<Zone> zones;
    std::vector<Address> addresses;
    std::vector<SubPanel> subPanels;
    std::array<qint32, 10> filterFlags{};
    std::array<qint32, 4> sortColumns{};
};

struct ParseOutcome {
    std::optional<ProjectFileData> data; // set exactly when the file is accepted
    QString reason;                      // why it was rejected
};

// Reads a whole file. A file is accepted only when it is complete and well formed.
ParseOutcome ParseProjectFile(QByteArrayView bytes);

// Replaces the project with what a file held, as loading does after the file was read.
void ApplyProjectFileData(Project& project, const ProjectFileData& data);

// The file text of a project, with its rows in each table's current order.
QByteArray FormatProjectFile(const Project& project);

struct SaveResult {
    bool ok = true;
    QString error; // the system's reason when the file could not be written
};

// Writes the project to ProjectFileName, replacing the file atomically. On success the
// derived data, sort orders and filters are refreshed and ProjectChanged is cleared; on
// failure the old file and ProjectChanged are left as they were.
SaveResult SaveProject(Project& project);

// Rejected: damaged, or not a project file at all (not a regular file, over
// kMaxProjectFileSize). Unreadable: the system refused to open or read it.
enum class LoadStatus { Loaded, Rejected, Unreadable };
struct LoadResult {
    LoadStatus status = LoadStatus::Loaded;
    QString detail;
};

// The lines the error dialog shows below its message for a file that was not loaded: the
// file's name and the reason (the same the command-line tool prints).
QString LoadFailureDetail(const QString& path, const LoadResult& result);

// Reads ProjectFileName and replaces the project with it. A file that cannot be read or
// is rejected leaves a new project, after the error dialog of kind 4.
LoadResult LoadProject(Session& session);

// Why a file cannot be written at path, or nothing when it can be tried: anything that
// exists there but is not a regular file (a device, a fifo, a socket, a folder, a loop of
// symbolic links) is refused, so that a save never replaces it.
std::optional<QString> OutputRefusal(const QString& path);

// Writes bytes to a file through a temporary file in the same folder that is flushed to
// disk and renamed over the target. A symbolic link is written through to the regular
// file it leads to and stays a link. Permissions, when given, are the new file's from
// before its first byte. Returns the system's reason on failure.
std::optional<QString>
WriteFileAtomically(const QString& path, const QByteArray& bytes,
                    std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// WriteFileAtomically in two steps, so that several files can be checked and written out
// before any of them replaces its target: Prepare writes the bytes to the temporary file
// beside the target (or beside the file a link leads to) and flushes them to disk; Commit
// renames it over the target. A file never committed leaves its target as it was and its
// temporary file removed.
class PendingFile {
  public:
    PendingFile();
    ~PendingFile();
    PendingFile(PendingFile&&) noexcept;
    PendingFile& operator=(PendingFile&&) noexcept;

    std::optional<QString>
    Prepare(const QString& path, const QByteArray& bytes,
            std::optional<QFileDevice::Permissions> permissions = std::nullopt);
    std::optional<QString> Commit();

  private:
    struct State;
    std::unique_ptr<State> state_;
};
