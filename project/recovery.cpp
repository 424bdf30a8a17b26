#include "recovery.h"

#include "model.h"
#include "session.h"
#include "systemerror.h"

#include <QDir>
#include <QFile>
#include <QLockFile>

#include <cerrno>

namespace {

// The first line of a copy; the next two hold the project's file name (UTF-8) and the
// time, then the project file follows.
constexpr char kMagic[] = "#kvn80-odzysk";
constexpr qint64 kMaxCopySize = kMaxProjectFileSize + 64 * 1024;

// The copy holds the level passwords, as a project file does, but lies beside the settings
// where nobody chose to keep it: its owner alone reads it.
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

RecoveryCopy::RecoveryCopy(const QString& folder)
    : folder_(folder), copyPath_(QDir(folder).filePath(QStringLiteral("Tervio-odzysk.prc"))),
      lockPath_(QDir(folder).filePath(QStringLiteral("Tervio-odzysk.lock"))),
      asidePath_(QDir(folder).filePath(QStringLiteral("Tervio-odzysk-poprzednia.prc"))) {}

RecoveryCopy::~RecoveryCopy() = default;

bool RecoveryCopy::Acquire() {
    if (Held()) {
        return true;
    }
    if (const auto reason = MakeFolder(folder_)) {
        lockProblem_ = *reason;
        return false;
    }
    auto lock = std::make_unique<QLockFile>(lockPath_);
    // Never stale by age (a program keeps its lock for hours); a lock whose program is no
    // longer running is taken over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        lockProblem_ = lock->error() == QLockFile::LockFailedError
                           ? QString()
                           : QStringLiteral("nie można utworzyć pliku %1")
                                 .arg(QDir::toNativeSeparators(lockPath_));
        return false;
    }
    lockProblem_.clear();
    lock_ = std::move(lock);
    return true;
}

bool RecoveryCopy::Held() const {
    return lock_ && lock_->isLocked();
}

bool RecoveryCopy::Exists() const {
    return QFile::exists(copyPath_);
}

std::optional<RecoveryCopy::Contents> RecoveryCopy::Read(QString* reason) const {
    QByteArray bytes;
    if (const auto refusal = ReadRegularFile(copyPath_, kMaxCopySize, &bytes)) {
        *reason = refusal->kind == FileReadRefusal::Kind::TooLarge
                      ? QStringLiteral("kopia ma %1 bajtów").arg(refusal->size)
                      : refusal->reason;
        return std::nullopt;
    }
    // Three header lines, each ended by a line feed.
    qsizetype at = 0;
    QByteArray lines[3];
    for (QByteArray& line : lines) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0) {
            *reason = QStringLiteral("kopia jest niepełna");
            return std::nullopt;
        }
        line = bytes.mid(at, end - at);
        at = end + 1;
    }
    if (lines[0] != kMagic) {
        *reason = QStringLiteral("to nie jest kopia niezapisanych zmian");
        return std::nullopt;
    }
    return Contents{QString::fromUtf8(lines[1]),
                    QDateTime::fromString(QString::fromUtf8(lines[2]), Qt::ISODate),
                    bytes.mid(at)};
}

std::optional<RecoveryCopy::Found> RecoveryCopy::Find() const {
    if (!Held() || !Exists()) {
        return std::nullopt;
    }
    QString reason;
    const std::optional<Contents> contents = Read(&reason);
    if (!contents) {
        // Still offered: taking it back says why it cannot be read, and sets it aside.
        return Found{QString(), QFileInfo(copyPath_).lastModified()};
    }
    return Found{contents->projectFile, contents->written};
}

std::optional<QString> RecoveryCopy::Write(const Project& project) {
    if (!Held()) {
        return lockProblem_.isEmpty() ? QStringLiteral("kopię prowadzi inny uruchomiony program")
                                      : lockProblem_;
    }
    const QByteArray header = QByteArray(kMagic) + '\n' + project.ProjectFileName.toUtf8() + '\n';
    const QByteArray projectBytes = FormatProjectFile(project);
    // The time is left out of the comparison: a copy is not rewritten for it alone.
    if (lastWritten_ == header + projectBytes && Exists()) {
        return std::nullopt;
    }
    const QByteArray copy = header +
                            QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + '\n' +
                            projectBytes;
    if (const auto reason = WriteFileAtomically(copyPath_, copy, kOwnerOnly)) {
        return reason;
    }
    lastWritten_ = header + projectBytes;
    return std::nullopt;
}

LoadResult RecoveryCopy::Restore(Session& session) const {
    if (!Held()) {
        return {LoadStatus::Unreadable, SystemErrorText(ENOENT)};
    }
    QString reason;
    const std::optional<Contents> contents = Read(&reason);
    if (!contents) {
        return {LoadStatus::Rejected, reason};
    }
    ParseOutcome outcome = ParseProjectFile(contents->project);
    if (!outcome.data) {
        return {LoadStatus::Rejected, outcome.reason};
    }
    Project& project = session.project;
    project.lastComparison.Clear();
    project.globals.panelClock.FollowComputer();
    ApplyProjectFileData(project, *outcome.data);
    // A project never saved keeps the name of a new one.
    project.ProjectFileName =
        contents->projectFile.isEmpty() ? QStringLiteral("beznazwy") : contents->projectFile;
    project.ProjectChanged = true;
    project.history.Clear(); // no step leads back to a saved state
    return {};
}

void RecoveryCopy::Remove() {
    if (!Held()) {
        return;
    }
    QFile::remove(copyPath_);
    lastWritten_.clear();
}

void RecoveryCopy::Release() {
    lock_.reset();
}

std::optional<QString> RecoveryCopy::SetAside() {
    if (!Held() || !Exists()) {
        return std::nullopt;
    }
    QString reason;
    const std::optional<Contents> contents = Read(&reason);
    // A copy that cannot be read is set aside as it is, for whoever wants to look at it.
    QByteArray bytes;
    if (contents) {
        bytes = contents->project;
    } else if (const auto refusal = ReadRegularFile(copyPath_, kMaxCopySize, &bytes)) {
        return refusal->reason.isEmpty() ? reason : refusal->reason;
    }
    if (const auto failure = WriteFileAtomically(asidePath_, bytes, kOwnerOnly)) {
        return failure;
    }
    Remove();
    return std::nullopt;
}
