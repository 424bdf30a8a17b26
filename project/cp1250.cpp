#include "cp1250.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace Cp1250 {

QString Decode(const QByteArray& bytes) {
    QStringDecoder decoder("windows-1250");
    Q_ASSERT(decoder.isValid());
    return decoder.decode(bytes);
}

bool Encode(const QString& text, QByteArray* out) {
    QStringEncoder encoder("windows-1250");
    Q_ASSERT(encoder.isValid());
    QByteArray bytes = encoder.encode(text);
    const bool ok = !encoder.hasError();
    if (!ok) {
        // 0x1A is what the encoder leaves for a character it cannot hold; make it visible.
        bytes.replace('\x1a', '?');
    }
    *out = bytes;
    return ok;
}

QString Unencodable(const QString& text) {
    QByteArray bytes;
    if (Encode(text, &bytes)) {
        return {};
    }
    QString found;
    for (const char32_t codePoint : text.toUcs4()) {
        const QString character = QString::fromUcs4(&codePoint, 1);
        if (!Encode(character, &bytes) && !found.contains(character)) {
            found += character;
        }
    }
    return found;
}

} // namespace Cp1250
