#pragma once

#include <QString>

#include <optional>

class QKeyEvent;

// The characters a name may hold: typed lower-case letters become upper case, the
// upper-case letters A to Z, the digits, the blank and ( ) * + , - . / : ; [ ] { } pass,
// every other printable character (Polish letters among them) is dropped. Control
// characters (backspace, Enter, Escape, Tab) are keys, not text, and pass unchanged.
std::optional<QChar> FilterTypedChar(QChar c);

// A whole text through the same filter (what a paste or an input method would insert).
QString FilterTypedText(const QString& text);

// What to do with a key press before a grid or its cell editor sees it.
struct KeyFilterResult {
    enum Action { Pass, Drop, Replace } action = Pass;
    QString text; // the text to deliver instead, for Replace
};
KeyFilterResult FilterKeyPress(const QKeyEvent& event);

class QObject;
// Tells the status line which typed character the filter refused.
void ReportRefusedKey(QObject* at, const QKeyEvent& event);

// For an event filter: drops a key the filter refuses, or sends `target` the key with its
// text replaced; returns true when it did either (the original key is then consumed; a refused
// character is reported on the status line),
// false when the key passes unchanged.
bool DeliverFilteredKey(QObject* target, const QKeyEvent& event);
