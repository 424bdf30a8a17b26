#include "cp1250.h"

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

} // namespace Cp1250
