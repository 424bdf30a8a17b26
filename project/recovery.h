#pragma once

#include "projectfile.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

class Project;
class QLockFile;
class Session;

// A copy of a project with unsaved changes, written now and then while the program runs,
// so that a crash or a power cut on site costs at most the last minutes of work. It lives
// next to the settings file; the first running program that takes its lock keeps it (a
// second one keeps none, and leaves the first one's copy alone). It is removed once the
// changes are saved or given up, and offered at the next start while it is still there.
class RecoveryCopy {
  public:
    explicit RecoveryCopy(const QString& folder);
    ~RecoveryCopy();
    RecoveryCopy(const RecoveryCopy&) = delete;
    RecoveryCopy& operator=(const RecoveryCopy&) = delete;

    // Takes the folder's lock; false when another running program holds it.
    bool Acquire();
    bool Held() const;

    // A copy left by an earlier run: the project's file (empty for one never saved) and
    // when the copy was written. Nothing when there is none or the lock is not held.
    struct Found {
        QString projectFile;
        QDateTime written;
    };
    std::optional<Found> Find() const;

    // Writes the project, replacing the last copy in one step; the reason when it cannot.
    // A project unchanged since the last copy is not written again.
    std::optional<QString> Write(const Project& project);

    // Replaces the session's project with the copy: its own file name again, marked
    // changed (the changes are still unsaved), no undo history. A copy that cannot be read
    // leaves the project as it was.
    LoadResult Restore(Session& session) const;

    // Removes the copy (nothing happens without the lock).
    void Remove();
    // Gives the lock up, for a program that is ending.
    void Release();
    // Moves the copy aside, to the file returned, replacing one set aside before: a copy
    // the user did not take back stays at hand. Empty when there was none to move.
    QString SetAside();
    QString AsidePath() const { return asidePath_; }
    bool Exists() const;

  private:
    QString copyPath_; // the project, as a project file
    QString notePath_; // its file name and when it was written
    QString lockPath_;
    QString asidePath_;
    std::unique_ptr<QLockFile> lock_;
    QByteArray lastWritten_;
};
