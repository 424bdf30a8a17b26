#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Comma- or semicolon-separated text as spreadsheet programs write and read it.
namespace Csv {

enum class Encoding { Utf8, Utf8WithBom, Windows1250 };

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

struct ReadResult {
    bool ok = false;
    Document document;
    int errorLine = 0; // where the file stopped making sense, when !ok
    QString error;
};

// Reads a whole file. The encoding: UTF-8 after a byte-order mark, UTF-8 when the bytes
// are valid UTF-8, otherwise Windows-1250. The separator: whichever of ';' and ',' occurs
// more often outside quotes on the first record (';' on a tie). A field in double quotes
// may hold separators, line breaks and doubled quotes; a quote inside an unquoted field
// is an ordinary character. Line ends may be CR LF, LF or CR.
ReadResult Read(QByteArrayView bytes);

// A file for a spreadsheet program to open by a double click: UTF-8 with a byte-order
// mark, ';' between fields, CR LF after each record; a field holding a separator, a
// quote, a line break or a blank at either end is quoted.
QByteArray Write(const std::vector<QStringList>& records);

} // namespace Csv
