/*
 * Turns text from a file into something fit to print: EscapeControls replaces control and hidden
 * formatting characters with hex escapes, and QuotedValue cuts, escapes and quotes a value.
 */
#include "printabletext.h"

namespace {

constexpr qsizetype kQuotedLength = 40;

bool IsHiddenFormat(char16_t u) {
    return (u >= 0x200B && u <= 0x200F) || u == 0x2028 || u == 0x2029 ||
           (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0xFEFF;
}

QString Hex(char16_t u, int digits) {
    return QString::number(u, 16).toUpper().rightJustified(digits, QChar('0'));
}

} // namespace

QString EscapeControls(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
            out += QStringLiteral("\\x") + Hex(u, 2);
        } else if (IsHiddenFormat(u)) {
            out += QStringLiteral("\\u") + Hex(u, 4);
        } else {
            out += c;
        }
    }
    return out;
}

QString QuotedValue(const QString& text) {
    // Lengths count UTF-16 units, so a 41-unit value keeps 40 and gets "…".
    const bool cut = text.size() > kQuotedLength;
    QString shown = cut ? text.left(kQuotedLength) : text;
    // A pair of surrogates is not cut in two.
    if (cut && shown.back().isHighSurrogate()) {
        shown.chop(1);
    }
    // Escaping after the cut lets escapes lengthen the shown text past 40.
    shown = EscapeControls(shown);
    if (cut) {
        shown += QChar(0x2026);
    }
    return QChar(0x201E) + shown + QChar(0x201D);
}
