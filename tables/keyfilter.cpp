/*
 * Filters typed characters for names. FilterTypedChar decides for one character, FilterTypedText
 * applies it to a whole string, and FilterKeyPress turns a key event into Pass, Drop or Replace.
 * DeliverFilteredKey carries that result out for an event filter.
 */
#include "keyfilter.h"

#include "namerule.h"
#include "tabledescription.h"

#include <QCoreApplication>
#include <QKeyEvent>

std::optional<QChar> FilterTypedChar(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7F) {
        return c;
    }
    if (u >= 'a' && u <= 'z') {
        return QChar(char16_t(u - 'a' + 'A'));
    }
    // In ASCII, '(' to ';' covers ( ) * + , - . / the digits, : and ;.
    if ((u >= 'A' && u <= 'Z') || (u >= '(' && u <= ';') || u == '[' || u == ']' || u == '{' ||
        u == '}' || u == ' ') {
        return c;
    }
    return std::nullopt;
}

QString FilterTypedText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Control characters pass the character filter but are left out here, since inserted text
        // only holds printable ones.
        if (const auto kept = FilterTypedChar(c); kept && kept->unicode() >= 0x20) {
            out.append(*kept);
        }
    }
    return out;
}

KeyFilterResult FilterKeyPress(const QKeyEvent& event) {
    const QString text = event.text();
    if (text.isEmpty()) {
        return {};
    }
    QString filtered;
    for (QChar c : text) {
        if (const auto kept = FilterTypedChar(c)) {
            filtered.append(*kept);
        }
    }
    if (filtered.isEmpty()) {
        return {KeyFilterResult::Drop, {}};
    }
    // "A" passes unchanged; "a" becomes Replace with "A"; "ą" alone is Drop; "aą" becomes Replace
    // with "A".
    if (filtered == text) {
        return {};
    }
    return {KeyFilterResult::Replace, filtered};
}

void ReportRefusedKey(QObject* at, const QKeyEvent& event) {
    for (QChar c : event.text()) {
        if (!FilterTypedChar(c)) {
            ShowStatusText(at, RefusedCharacterText(c));
            // Only the first refused character is reported.
            return;
        }
    }
}

bool DeliverFilteredKey(QObject* target, const QKeyEvent& event) {
    const KeyFilterResult result = FilterKeyPress(event);
    if (result.action == KeyFilterResult::Drop) {
        ReportRefusedKey(target, event);
    }
    if (result.action == KeyFilterResult::Replace) {
        QKeyEvent replaced(QEvent::KeyPress, event.key(), event.modifiers(), result.text,
                           event.isAutoRepeat(), ushort(event.count()));
        // The replacement reaches the target at once; the original key is consumed because the
        // function then returns true.
        QCoreApplication::sendEvent(target, &replaced);
    }
    return result.action != KeyFilterResult::Pass;
}
