#include "recovery.h"

#include "model.h"
#include "session.h"
#include "systemerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>

namespace {

constexpr qint64 kMaxNoteSize = 64 * 1024;

} // namespace

RecoveryCopy::RecoveryCopy(const QString& folder)
    : copyPath_(QDir(folder).filePath(QStringLiteral("Tervio-odzysk.prc"))),
      notePath_(QDir(folder).filePath(QStringLiteral("Tervio-odzysk.txt"))),
      lockPath_(QDir(folder).filePath(QStringLiteral("Tervio-odzysk.lock"))),
      asidePath_(QDir(folder).filePath(QStringLiteral("Tervio-odzysk-poprzednia.prc"))) {}

RecoveryCopy::~RecoveryCopy() = default;

bool RecoveryCopy::Acquire() {
    if (Held()) {
        return true;
    }
    auto lock = std::make_unique<QLockFile>(lockPath_);
    // A lock left by a program that is no longer running is taken over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        return false;
    }
    lock_ = std::move(lock);
    return true;
}

bool RecoveryCopy::Held() const {
    return lock_ && lock_->isLocked();
}

bool RecoveryCopy::Exists() const {
    return QFile::exists(copyPath_);
}

std::optional<RecoveryCopy::Found> RecoveryCopy::Find() const {
    if (!Held() || !Exists()) {
        return std::nullopt;
    }
    Found found;
    QByteArray note;
    if (!ReadRegularFile(notePath_, kMaxNoteSize, &note)) {
        const QList<QByteArray> lines = note.split('\n');
        found.projectFile = QString::fromUtf8(lines.value(0));
        found.written = QDateTime::fromString(QString::fromUtf8(lines.value(1)), Qt::ISODate);
    }
    if (!found.written.isValid()) {
        found.written = QFileInfo(copyPath_).lastModified();
    }
    return found;
}

std::optional<QString> RecoveryCopy::Write(const Project& project) {
    if (!Held()) {
        return QStringLiteral("kopię prowadzi inny uruchomiony program");
    }
    const QByteArray bytes = FormatProjectFile(project);
    if (bytes == lastWritten_ && Exists()) {
        return std::nullopt;
    }
    // The copy holds the level passwords, as a project file does, but lies beside the
    // settings where nobody chose to keep it: its owner alone reads it.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (const auto reason = WriteFileAtomically(copyPath_, bytes, ownerOnly)) {
        return reason;
    }
    const QByteArray note = project.ProjectFileName.toUtf8() + '\n' +
                            QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + '\n';
    if (const auto reason = WriteFileAtomically(notePath_, note, ownerOnly)) {
        return reason;
    }
    lastWritten_ = bytes;
    return std::nullopt;
}

LoadResult RecoveryCopy::Restore(Session& session) const {
    const std::optional<Found> found = Find();
    if (!found) {
        return {LoadStatus::Unreadable, SystemErrorText(ENOENT)};
    }
    QByteArray bytes;
    if (const auto refusal = ReadRegularFile(copyPath_, kMaxProjectFileSize, &bytes)) {
        return {refusal->kind == FileReadRefusal::Kind::Unreadable ? LoadStatus::Unreadable
                                                                   : LoadStatus::Rejected,
                refusal->reason};
    }
    ParseOutcome outcome = ParseProjectFile(bytes);
    if (!outcome.data) {
        return {LoadStatus::Rejected, outcome.reason};
    }
    Project& project = session.project;
    project.lastComparison.Clear();
    project.globals.panelTime = CurrentWholeSecond();
    project.globals.panelDate = QDate::currentDate();
    ApplyProjectFileData(project, *outcome.data);
    project.ProjectFileName = found->projectFile;
    project.ProjectChanged = true;
    project.history.Clear(); // no step leads back to a saved state
    return {};
}

void RecoveryCopy::Remove() {
    if (!Held()) {
        return;
    }
    QFile::remove(copyPath_);
    QFile::remove(notePath_);
    lastWritten_.clear();
}

QString RecoveryCopy::SetAside() {
    if (!Held() || !Exists()) {
        return {};
    }
    QFile::remove(asidePath_);
    if (!QFile::rename(copyPath_, asidePath_)) {
        return {};
    }
    QFile::remove(notePath_);
    lastWritten_.clear();
    return asidePath_;
}

void RecoveryCopy::Release() {
    lock_.reset();
}
