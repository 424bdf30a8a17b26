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
// The derived zone columns are recomputed, never taken from the file: a value there that
// differs from what the grid shows (or will show after the file's own change of the zone)
// is refused, so that nobody believes it was taken.

// Why a file was refused: where (line of the file and column, both from 1; column 0 when
// the whole line is meant, line 0 when the whole file) and what is wrong.
struct ImportRefusal {
    int line = 0;
    int column = 0;
    QString columnTitle;
    QString reason;

    // "wiersz 5, kolumna 3 (Typ adresu): ...", or the reason alone for the whole file.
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
    QString format;                   // how it was read: "UTF-8, separator „;”", ...
    int rows = 0;                     // records read
    std::vector<ImportValue> changes; // only values that differ from the project's
};

// The refusals kept in full; the rest of a file's are counted.
constexpr int kListedRefusals = 20;

struct ImportCheck {
    std::optional<TableImport> import;   // set exactly when the file is accepted
    std::vector<ImportRefusal> refusals; // the first kListedRefusals, in file order
    int refusalCount = 0;                // all of them

    // A line per refusal listed, then "i N innych" for the rest.
    QStringList Lines() const;
};

// Reads and checks a whole file against the project as it is now; changes nothing. The
// records are a sheet's rows (Csv::Read, or a workbook's sheet); every refused value is
// found, not only the first.
ImportCheck CheckTableImport(const Project& project, TableId table,
                             const std::vector<Csv::Record>& records);
// The records of one file of an import.
struct TableRecords {
    TableId table;
    const std::vector<Csv::Record>* records;
};

// Several files checked together, a check each: the derived columns of one file are
// compared with what the grid will show once all of them are applied (an address file
// naming the zones of a zone file in the same import).
std::vector<ImportCheck> CheckTableImports(const Project& project,
                                           const std::vector<TableRecords>& files);

// The same for the bytes of a CSV file.
ImportCheck CheckTableImport(const Project& project, TableId table, QByteArrayView bytes);

// "i 1 inny", "i 3 inne", "i 25 innych": the refusals a list leaves out.
QString MoreRefusalsText(int count);

// Applies checked files (each checked against the project as it is now): the rows are
// posted quietly, the zone information is propagated once, and the project is marked
// changed when a value changed. Returns the number of values changed.
int ApplyTableImports(Project& project, const std::vector<TableImport>& imports);

// Whether a name the grid would let the user type: at most 12 characters, each of them
// A-Z, a digit, the blank or ( ) * + , - . / : ; [ ] { }.
bool IsPanelNameCharacter(QChar c);
