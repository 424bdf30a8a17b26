/*
 * Keeps the start-up password settings in a scrambled file and reads them back. Writing formats
 * the two lines, scrambles them and replaces the file through WriteFileAtomically. Reading loads
 * at most kMaxPasswordFileSize bytes, unscrambles them in memory and parses them; a missing file
 * is first created with the initial settings.
 */
#include "passwordfile.h"

#include "projectfile.h"
#include "settingsfile.h"
#include "systemerror.h"

#include <QFile>
#include <QFileInfo>

QByteArray ScrambleBytes(QByteArray bytes, QByteArrayView key) {
    if (key.isEmpty()) {
        return bytes;
    }
    // k steps through the key in a cycle: with a three-byte key, data bytes 0, 1, 2, 3 take key
    // bytes 0, 1, 2, 0.
    qsizetype k = 0;
    for (char& c : bytes) {
        c = char(c ^ key[k]);
        if (++k == key.size()) {
            k = 0;
        }
    }
    return bytes;
}

bool ScrambleFile(const QString& fileName, QByteArrayView key) {
    QFile file(fileName);
    if (!file.exists() || !file.open(QIODevice::ReadWrite)) {
        return false;
    }
    const QByteArray scrambled = ScrambleBytes(file.readAll(), key);
    // The scrambled bytes are as long as the bytes read, so writing them from offset 0 covers the
    // old content exactly and nothing needs truncating; a read error stops before anything is
    // written.
    if (file.error() != QFileDevice::NoError || !file.seek(0)) {
        return false;
    }
    return file.write(scrambled) == scrambled.size() && file.flush();
}

QByteArray FormatPasswordFile(const PasswordSettings& settings) {
    return QByteArray::number(settings.CheckPasswordAtStart) + "\r\n" + settings.AccessPassword +
           "\r\n";
}

std::optional<PasswordSettings> ParsePasswordFile(QByteArrayView plain) {
    auto takeLine = [&plain]() {
        qsizetype end = plain.indexOf('\n');
        // With no newline left, the rest is the last line and plain becomes empty, so a further
        // call gives an empty line.
        QByteArrayView line = plain.first(end < 0 ? plain.size() : end);
        plain = end < 0 ? QByteArrayView() : plain.sliced(end + 1);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        return line;
    };
    bool ok = false;
    PasswordSettings settings;
    // Blanks around the number pass; base 10 keeps a leading zero or a prefix from changing the
    // base.
    settings.CheckPasswordAtStart = takeLine().trimmed().toInt(&ok, 10);
    if (!ok) {
        return std::nullopt;
    }
    settings.AccessPassword = takeLine().toByteArray();
    return settings;
}

PasswordFileRead ReadPasswordFile(const QString& path) {
    PasswordFileRead result;
    const QFileInfo info(path);
    // A link whose target is missing is not taken for a missing file: it goes on to the read below
    // instead of being created over.
    if (!info.exists() && !info.isSymLink()) {
        result.error = WritePasswordFile(path, result.settings);
        result.created = !result.error;
        return result;
    }
    QByteArray scrambled;
    if (const auto error = ReadSmallFile(path, kMaxPasswordFileSize, &scrambled)) {
        result.error = error;
        return result;
    }
    const QByteArray plain = ScrambleBytes(scrambled, kPasswordKey);
    if (const auto settings = ParsePasswordFile(plain)) {
        result.settings = *settings;
    } else {
        result.error = QStringLiteral("plik nie zawiera ustawienia hasła");
    }
    return result;
}

std::optional<QString> WritePasswordFile(const QString& path, const PasswordSettings& settings) {
    // The folder of an installed program's files may not be there yet; when it cannot be
    // made, its own reason is the one to give.
    if (const auto reason = MakeFolder(QFileInfo(path).absolutePath())) {
        return reason;
    }
    // Owner-only from the start, whatever the old file allowed.
    return WriteFileAtomically(path, ScrambleBytes(FormatPasswordFile(settings), kPasswordKey),
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
