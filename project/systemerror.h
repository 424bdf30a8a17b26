#pragma once

#include <QString>

#include <optional>

// The system's reason for a failed file or device operation, in Polish whatever the
// user's locale: the program speaks Polish, and the C library's texts follow the locale
// (English on most installations). An error number without a text of ours gives the C
// library's.
QString SystemErrorText(int errorNumber);

// Creates a folder and the folders above it that are missing. Returns the system's reason
// when one of them cannot be made (a folder above that cannot be written, a file in the
// way), or nothing when the folder is there.
std::optional<QString> MakeFolder(const QString& path);
