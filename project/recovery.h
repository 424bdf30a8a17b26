#pragma once

#include "projectfile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

class Project;
class QLockFile;
class Session;

// A copy of a project with unsaved changes, written now and then while the program runs,
// so that a crash or a power cut on site costs at most the last minutes of work. It lives
// next to the settings file as one file: a header with the project's file name and the
// time, then the project as a project file. The first running program that takes its lock
// keeps it (a second one keeps none, and leaves the first one's copy alone). It is removed
// once the changes are saved or given up, and offered at the next start while it is there.
class RecoveryCopy {
  public:
    explicit RecoveryCopy(const QString& folder);
    ~RecoveryCopy();
    RecoveryCopy(const RecoveryCopy&) = delete;
    RecoveryCopy& operator=(const RecoveryCopy&) = delete;

    // Takes the folder's lock, making the folder first when it is missing (an installed
    // program's first run). False when another running program holds it, or when the lock
    // cannot be made at all (LockProblem then says why).
    bool Acquire();
    bool Held() const;
    // Why no copy can be kept in this folder (it cannot be written); empty when the lock
    // was taken, or is held by another running program.
    QString LockProblem() const { return lockProblem_; }
    // The process of the running program that held the lock at the last Acquire that
    // failed for it; 0 when unknown.
    qint64 HolderProcess() const { return holderProcess_; }

    // A copy left by an earlier run: the project's file (empty for one never saved) and
    // when the copy was written. Nothing when there is none or the lock is not held.
    struct Found {
        QString projectFile;
        QDateTime written;
    };
    std::optional<Found> Find() const;

    // Writes the project with its file name, replacing the last copy in one step; the
    // reason when it cannot. Nothing is written when both are as in the last copy.
    std::optional<QString> Write(const Project& project);

    // Replaces the session's project with the copy: its own file name again, marked
    // changed (the changes are still unsaved), no undo history. A copy that cannot be read
    // leaves the project as it was.
    LoadResult Restore(Session& session) const;

    // Removes the copy (nothing happens without the lock).
    void Remove();
    // Gives the lock up, for a program that is ending.
    void Release();
    // Writes the copy's project as a project file to AsidePath() (replacing one set aside
    // before) and removes the copy: a copy the user did not take back stays at hand. The
    // reason when it cannot; the copy is then left as it was.
    std::optional<QString> SetAside();
    QString AsidePath() const { return asidePath_; }
    QString CopyPath() const { return copyPath_; }
    bool Exists() const;

  private:
    struct Contents {
        QString projectFile;
        QDateTime written;
        QByteArray project; // the project file's bytes
    };
    // The copy as written, or the reason it cannot be read.
    std::optional<Contents> Read(QString* reason) const;

    QString folder_;
    QString copyPath_;
    QString lockPath_;
    QString asidePath_;
    std::unique_ptr<QLockFile> lock_;
    QString lockProblem_;
    qint64 holderProcess_ = 0;
    QByteArray lastWritten_; // the whole copy, header included
};
