/*
 * Hashes the panel configuration bytes with SHA-256 and shows the first four hash bytes as two
 * groups of four uppercase hexadecimal digits.
 */
#include "fingerprint.h"

#include "projectdiff.h"

#include <QCryptographicHash>

QString ConfigurationFingerprint(const Project& project) {
    const QByteArray hash =
        QCryptographicHash::hash(PanelConfigurationBytes(project), QCryptographicHash::Sha256);
    const QString hex = QString::fromLatin1(hash.left(4).toHex().toUpper());
    return hex.left(4) + QLatin1Char('-') + hex.mid(4);
}
