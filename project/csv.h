#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Comma- or semicolon-separated text as spreadsheet programs write and read it.
namespace Csv {

enum class Encoding { Utf8, Utf8WithBom, Windows1250, Utf16LE, Utf16BE };

// "UTF-8", "UTF-8 ze znacznikiem BOM", "Windows-1250", "UTF-16".
QString EncodingName(Encoding encoding);

// One record of the file: its fields and the line of the file it starts on (from 1).
struct Record {
    int line = 0;
    QStringList fields;
};

struct Document {
    Encoding encoding = Encoding::Utf8;
    QChar separator = QChar(';');
    std::vector<Record> records; // records whose fields are all empty are left out
};

// How a file was written, for a person: "UTF-8, separator „;”", "UTF-16, separator
// tabulator".
QString FormatName(const Document& document);

struct ReadResult {
    bool ok = false;
    Document document;
    int errorLine = 0; // where the file stopped making sense, when !ok
    QString error;
};

// Reads a whole file. The encoding: UTF-8 or UTF-16 (either byte order) after its
// byte-order mark, UTF-8 when the bytes are valid UTF-8, otherwise Windows-1250. The
// separator: whichever of ';', ',' and the tab occurs most often outside quotes on the
// first record (';' on a tie, then ','). A field in double quotes may hold separators,
// line breaks and doubled quotes; a quote inside an unquoted field is an ordinary
// character. Line ends may be CR LF, LF or CR. A field's leading apostrophe is dropped
// (FormulaSafe).
ReadResult Read(QByteArrayView bytes);

// A file for a spreadsheet program to open by a double click: UTF-8 with a byte-order
// mark, ';' between fields, CR LF after each record; each field FormulaSafe, and quoted
// when it holds a separator, a quote, a line break or a blank at either end.
QByteArray Write(const std::vector<QStringList>& records);

// A spreadsheet program takes a field that begins with "=", "+", "-" or "@" (or a tab or
// a carriage return before one) as a formula, which can run commands. Such a field gets
// an apostrophe in front, which spreadsheets show and keep as text; so does a field that
// begins with an apostrophe itself, so that FromFormulaSafe gives back every field
// exactly ("-A" is written "'-A", "'X" is written "''X"). Hyphens alone ("---", the
// grids' mark of nothing) make no formula and stay as they are.
QString FormulaSafe(const QString& field);
QString FromFormulaSafe(const QString& field);

} // namespace Csv
