#pragma once
// A second name for a file in tests: a symbolic link on Unix, a hard link on Windows,
// where QFile::link makes a shortcut, a file of its own.

#include <QFile>
#include <QString>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

inline bool SecondName(const QString& file, const QString& name) {
#ifdef Q_OS_WIN
    return ::CreateHardLinkW(reinterpret_cast<const wchar_t*>(name.utf16()),
                             reinterpret_cast<const wchar_t*>(file.utf16()), nullptr);
#else
    return QFile::link(file, name);
#endif
}
