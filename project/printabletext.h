#pragma once

#include <QString>

// Text that came from a file (a cell, a name, a path) on its way to a terminal or a
// message: a control character there could move the cursor, clear the screen, change a
// terminal's title or reverse the text around it.

// The text with each control character written out: C0, DEL and C1 as "\x1B", the
// characters that change the direction of text or hide in it (U+200B to U+200F, U+2028,
// U+2029, U+202A to U+202E, U+2066 to U+2069, U+FEFF) as "\u202E". Everything else,
// Polish letters included, stays as it is.
QString EscapeControls(const QString& text);

// A value quoted in a message: „text”, escaped as above and cut to about 40 characters
// with "…", so that a cell of a megabyte makes a message of a line.
QString QuotedValue(const QString& text);
