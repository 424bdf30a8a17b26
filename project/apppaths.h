#pragma once

#include <QString>

// Where the settings file, the password file and the default project folder live: next to
// the program while its folder can be written (a copy run from where it was unpacked or
// built), otherwise, for an installed program (one that cannot write its folder, or one in a
// system folder such as /usr/bin or C:\Program Files, which an administrator could write),
// in the user's configuration folder (the two files: ~/.config/kvn80, %APPDATA%\kvn80) and
// documents folder ("projekty").
struct AppPaths {
    QString settingsFile;   // "Tervio.ini"
    QString passwordFile;   // "Tervio.pwd"
    QString projectsFolder; // "projekty"

    // The places for this run of the program (needs the application object).
    static AppPaths Locate();
    // The choice itself, for given folders; makes the configuration folder when it is used.
    static AppPaths LocateIn(const QString& programDir, const QString& configDir,
                             const QString& documentsDir);
    // All three next to each other in one folder.
    static AppPaths InFolder(const QString& dir);
};
