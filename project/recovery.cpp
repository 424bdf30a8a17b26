#include "recovery.h"

#include "model.h"
#include "session.h"
#include "systemerror.h"

#include <QDir>
#include <QFile>
#include <QLockFile>

#include <cerrno>

namespace {

// The first line of a copy; the next two hold the project's file name and the time, then
// the project file follows. The name is UTF-8 with every byte that could end or blur its
// line percent-encoded, so that any path (a line break in a folder's name) comes back as
// it was. Copies of the first kind hold the name as it is; they are still read.
constexpr char kMagic[] = "#kvn80-odzysk 2";
constexpr char kMagicPlainName[] = "#kvn80-odzysk";
constexpr qint64 kMaxCopySize = kMaxProjectFileSize + 64 * 1024;

QByteArray EncodeName(const QString& name) {
    QByteArray encoded;
    for (const char c : name.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '%') {
            encoded += '%' + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
        } else {
            encoded += c;
        }
    }
    return encoded;
}

// Where the project file begins in a copy whose header cannot be trusted: the first line
// that starts as a project file does.
qsizetype ProjectStart(const QByteArray& bytes) {
    if (bytes.startsWith("#ver:")) {
        return 0;
    }
    const qsizetype at = bytes.indexOf("\n#ver:");
    return at < 0 ? -1 : at + 1;
}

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
        const bool held = lock->error() == QLockFile::LockFailedError;
        lockProblem_ = held ? QString()
                            : QStringLiteral("nie można utworzyć pliku %1")
                                  .arg(QDir::toNativeSeparators(lockPath_));
        holderProcess_ = 0;
        if (held) {
            lock->getLockInfo(&holderProcess_, nullptr, nullptr);
        }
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
    const qsizetype magicEnd = bytes.indexOf('\n');
    const QByteArray magic = bytes.left(magicEnd);
    if (magicEnd < 0 || (magic != kMagic && magic != kMagicPlainName)) {
        *reason = magicEnd < 0 ? QStringLiteral("kopia jest niepełna")
                               : QStringLiteral("to nie jest kopia niezapisanych zmian");
        return std::nullopt;
    }
    qsizetype at = magicEnd + 1;
    qsizetype nameEnd = bytes.indexOf('\n', at);
    qsizetype timeEnd = nameEnd < 0 ? -1 : bytes.indexOf('\n', nameEnd + 1);
    if (magic == kMagicPlainName) {
        // A name written as it was may hold line breaks of its own: it runs to the line
        // before the project file, which is the time.
        const qsizetype project = ProjectStart(bytes.mid(at));
        if (project > 0) {
            timeEnd = at + project - 1;
            nameEnd = bytes.lastIndexOf('\n', timeEnd - 1);
        }
    }
    if (nameEnd < at || timeEnd < 0) {
        *reason = QStringLiteral("kopia jest niepełna");
        return std::nullopt;
    }
    const QByteArray name = bytes.mid(at, nameEnd - at);
    const QByteArray time = bytes.mid(nameEnd + 1, timeEnd - nameEnd - 1);
    return Contents{
        QString::fromUtf8(magic == kMagic ? QByteArray::fromPercentEncoding(name) : name),
        QDateTime::fromString(QString::fromUtf8(time), Qt::ISODate), bytes.mid(timeEnd + 1)};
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
    const QByteArray header =
        QByteArray(kMagic) + '\n' + EncodeName(project.ProjectFileName) + '\n';
    const QByteArray projectBytes = FormatProjectFile(project);
    // The time is left out of the comparison: a copy is not rewritten for it alone.
    if (lastWritten_ == header + projectBytes && Exists()) {
        return std::nullopt;
    }
    const QByteArray copy =
        header + QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + '\n' + projectBytes;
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
    // A copy whose header cannot be read is set aside from where its project file begins,
    // so that what is set aside opens as a project; without one, as it is.
    QByteArray bytes;
    if (contents) {
        bytes = contents->project;
    } else if (const auto refusal = ReadRegularFile(copyPath_, kMaxCopySize, &bytes)) {
        return refusal->reason.isEmpty() ? reason : refusal->reason;
    } else if (const qsizetype project = ProjectStart(bytes); project > 0) {
        bytes = bytes.mid(project);
    }
    if (const auto failure = WriteFileAtomically(asidePath_, bytes, kOwnerOnly)) {
        return failure;
    }
    Remove();
    return std::nullopt;
}
