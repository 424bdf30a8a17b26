#pragma once

#include "csv.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// Reading an .xlsx workbook (Office Open XML: a zip archive of XML parts), as spreadsheet
// programs and our own export write it: the names of its worksheets, and the rows of one.
// A workbook of the four tables is some 40 kB packed, its largest part some 300 kB
// unpacked; the limits below keep a damaged or hostile file (a zip bomb, a sheet that
// reaches column XFD) from taking the memory or the time of the program.

constexpr qint64 kMaxXlsxPartSize = 16 * 1024 * 1024; // one part, unpacked
constexpr qint64 kMaxXlsxUnpacked = 48 * 1024 * 1024; // all the parts read, unpacked
constexpr int kMaxXlsxEntries = 10000;                // parts in the archive
constexpr int kMaxXlsxColumns = 256;                  // a value beyond column IV is refused
constexpr int kMaxXlsxRows = 10000;                   // rows that hold a value

class XlsxWorkbook {
  public:
    XlsxWorkbook();
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // Opens the workbook held in bytes: its list of sheets and its shared strings. The
    // reason, in Polish, when it is no workbook, is damaged or passes a limit.
    std::optional<QString> Open(const QByteArray& bytes);

    // The worksheets' names, in the workbook's order.
    QStringList SheetNames() const;

    // The rows of a sheet that hold a value, each a record: line is the row's number,
    // fields the cells from column A on (a shared or inline string, a number as the file
    // writes it, the last value of a formula; an empty cell is an empty field). The reason
    // when the sheet cannot be read.
    std::optional<QString> ReadSheet(int index, std::vector<Csv::Record>* records);

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    struct Sheet {
        QString name;
        QString part;
    };
    std::vector<Sheet> sheets_;
    QStringList strings_;
};

// Whether bytes begin as a zip archive does (an .xlsx workbook, whatever its name).
bool LooksLikeZip(QByteArrayView bytes);
