#pragma once

#include "csv.h"
#include "systemerror.h"
#include "tables.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class Project;

// A table of 500 rows is some 30 kB; a file far larger is not one.
constexpr qint64 kMaxImportFileSize = 1024 * 1024;

// Reads a table file to import: a regular file of at most kMaxImportFileSize bytes (a fifo
// or a device is refused unread). The refusal's reason is the text to show.
std::optional<FileReadRefusal> ReadTableFile(const QString& path, QByteArray* bytes);

// Taking a table planned in a spreadsheet into the project. The file's first record holds
// column titles as the grid shows them (any subset, any order, the key column required);
// each further record changes the row with its key. Codes are taken by their display
// texts or as numbers, names as typed in the grid (lower-case letters become capitals).
// The derived zone columns are recomputed, never taken from the file.

// Why a file was refused: where (line of the file and column, both from 1; column 0 when
// the whole line is meant) and what is wrong.
struct ImportRefusal {
    int line = 0;
    int column = 0;
    QString columnTitle;
    QString reason;

    // "wiersz 5, kolumna 3 (Typ adresu): ..."
    QString Text() const;
};

// One value a checked file sets: in the row with `key`, `field` becomes `value` (the
// stored text of a name or code, or "HH:MM:SS" of a time).
struct ImportValue {
    qint32 key;
    int field;
    QByteArray value;
};

// A file that passed every check, ready to apply.
struct TableImport {
    TableId table;
    Csv::Encoding encoding;
    QChar separator;
    int rows = 0;                     // records read
    std::vector<ImportValue> changes; // only values that differ from the project's
};

struct ImportCheck {
    std::optional<TableImport> import; // set exactly when the file is accepted
    ImportRefusal refusal;
};

// Reads and checks a whole file against the project as it is now; changes nothing.
ImportCheck CheckTableImport(const Project& project, TableId table, QByteArrayView bytes);

// Applies checked files (each checked against the project as it is now): the rows are
// posted quietly, the zone information is propagated once, and the project is marked
// changed when a value changed. Returns the number of values changed.
int ApplyTableImports(Project& project, const std::vector<TableImport>& imports);

// Whether a name the grid would let the user type: at most 12 characters, each of them
// A-Z, a digit, the blank or ( ) * + , - . / : ; [ ] { }.
bool IsPanelNameCharacter(QChar c);
