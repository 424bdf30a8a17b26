/*
 * Converts between a cell's text and its written form. Both directions find sequences with
 * SequenceAt, which accepts only '_', a lowercase 'x', four hex digits and a closing '_'.
 */
#include "ooxmltext.h"

#include <algorithm>
#include <optional>

namespace {

// The character a "_xHHHH_" at `at` names.
std::optional<char16_t> SequenceAt(const QString& text, qsizetype at) {
    // The length test keeps at + 6 inside the text, where the closing underscore must be.
    if (text[at] != QChar('_') || at + 6 >= text.size() || text[at + 1] != QChar('x') ||
        text[at + 6] != QChar('_')) {
        return std::nullopt;
    }
    const QStringView digits = QStringView(text).sliced(at + 2, 4);
    const bool hex = std::all_of(digits.begin(), digits.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    });
    if (!hex) {
        return std::nullopt;
    }
    return char16_t(digits.toUInt(nullptr, 16));
}

} // namespace

QString OoxmlUnescaped(const QString& text) {
    if (!text.contains(QLatin1String("_x"))) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (const auto c = SequenceAt(text, i)) {
            out += QChar(*c);
            // Together with the loop's ++i this skips all seven characters: "A_x000D_B" gives A,
            // the character 0x000D, then B.
            i += 6;
        } else {
            out += text[i];
        }
    }
    return out;
}

QString OoxmlEscapedUnderscores(const QString& text) {
    if (!text.contains(QLatin1String("_x"))) {
        return text;
    }
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only the leading underscore is replaced; the rest of the sequence follows unchanged.
        out += SequenceAt(text, i) ? QStringLiteral("_x005F_") : QString(text[i]);
    }
    return out;
}
