#pragma once

#include <QString>

// Text in a workbook's strings: "_x001B_" stands for the character it names (XML cannot
// hold most control characters), "_x005F_" for an underscore that would otherwise begin
// such a sequence.

// The text a cell holds, from the text written in the file.
QString OoxmlUnescaped(const QString& text);

// The text to write for a cell, for a writer that puts control characters as "_x001B_"
// itself but leaves an underscore as it is: "_x0041_" is written "_x005F_x0041_".
QString OoxmlEscapedUnderscores(const QString& text);
