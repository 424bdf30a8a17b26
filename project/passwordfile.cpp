#include "passwordfile.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

QByteArray ScrambleBytes(QByteArray bytes, QByteArrayView key) {
    if (key.isEmpty()) {
        return bytes;
    }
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
        QByteArrayView line = plain.first(end < 0 ? plain.size() : end);
        plain = end < 0 ? QByteArrayView() : plain.sliced(end + 1);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        return line;
    };
    bool ok = false;
    PasswordSettings settings;
    settings.CheckPasswordAtStart = takeLine().trimmed().toInt(&ok, 10);
    if (!ok) {
        return std::nullopt;
    }
    settings.AccessPassword = takeLine().toByteArray();
    return settings;
}

PasswordFileRead ReadPasswordFile(const QString& path) {
    PasswordFileRead result;
    QFile file(path);
    if (!file.exists()) {
        result.error = WritePasswordFile(path, result.settings);
        result.created = !result.error;
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QByteArray plain = ScrambleBytes(file.readAll(), kPasswordKey);
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    if (const auto settings = ParsePasswordFile(plain)) {
        result.settings = *settings;
    } else {
        result.error = QStringLiteral("the file does not hold a password setting");
    }
    return result;
}

std::optional<QString> WritePasswordFile(const QString& path, const PasswordSettings& settings) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    // Owner-only before the first byte is written, whatever the old file allowed.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    const QByteArray bytes = ScrambleBytes(FormatPasswordFile(settings), kPasswordKey);
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return reason;
    }
#endif
    if (!file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}
