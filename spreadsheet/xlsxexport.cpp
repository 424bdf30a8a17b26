/*
 * Builds an .xlsx workbook in memory with libxlsxwriter, which writes only to a named file.
 * MakeXlsx reserves a scratch file in the target folder and gives its name to workbook_new_opt,
 * with that folder as the library's tmpdir. It then writes each sheet's header and cells, and
 * workbook_close writes the archive, whose bytes are read back from the scratch file. Reason turns
 * a library error, with the errno caught at close, into the Polish text returned.
 */
#include "xlsxexport.h"

#include "ooxmltext.h"
#include "systemerror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>

namespace {

// A whole number written without leading zeros goes in as a number, so that the
// spreadsheet sorts and sums it; anything else ("01", "STR: 05", names) stays text.
bool IsPlainNumber(const QString& text) {
    // Nine digits at most keep the value below one billion, so the double written holds it
    // exactly. "42" and "0" become numbers; "007", "-5", " 5" and "1234567890" stay text.
    if (text.isEmpty() || text.size() > 9 || (text.size() > 1 && text[0] == QChar('0'))) {
        return false;
    }
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; });
}

// systemError is the errno caught right after workbook_close; 0 means the system gave no reason,
// and a general text is used instead.
QString Reason(lxw_error error, int systemError) {
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("brak pamięci");
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return systemError != 0 ? SystemErrorText(systemError)
                                : QStringLiteral("nie można zapisać pliku tymczasowego");
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return systemError != 0 ? QStringLiteral("błąd pakowania skoroszytu: %1")
                                      .arg(SystemErrorText(systemError))
                                : QStringLiteral("błąd pakowania skoroszytu");
    // Anything else, such as a repeated sheet name, gets the library's own description in
    // parentheses.
    default:
        return QStringLiteral("błąd zapisu skoroszytu (%1)")
            .arg(QString::fromUtf8(lxw_strerror(error)));
    }
}

} // namespace

std::optional<QString> MakeXlsx(const std::vector<TableSheet>& sheets, const QString& folder,
                                QByteArray* bytes) {
    bytes->clear();
    // A name of our own beside the target; the library opens it again by name.
    QTemporaryFile scratch(QDir(folder).filePath(QStringLiteral(".eksport-XXXXXX.xlsx")));
    errno = 0;
    if (!scratch.open()) {
        return errno != 0 ? SystemErrorText(errno) : scratch.errorString();
    }
    scratch.close();
    const QByteArray scratchName = QFile::encodeName(scratch.fileName());
    // options.tmpdir points into this buffer, which lives until the function returns, past
    // workbook_close.
    QByteArray tmpdir = QFile::encodeName(QDir(folder).absolutePath());
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    errno = 0;
    lxw_workbook* workbook = workbook_new_opt(scratchName.constData(), &options);
    if (!workbook) {
        return Reason(LXW_ERROR_MEMORY_MALLOC_FAILED, 0);
    }
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_error error = LXW_NO_ERROR;
    for (const TableSheet& sheet : sheets) {
        // Titles are cut to 31 characters, the format's limit for a sheet name. A null worksheet,
        // as when two titles agree in those characters, is reported as a repeated name.
        lxw_worksheet* worksheet =
            workbook_add_worksheet(workbook, sheet.title.left(31).toUtf8().constData());
        if (!worksheet) {
            error = LXW_ERROR_SHEETNAME_ALREADY_USED;
            break;
        }
        // Widths count the UTF-16 characters of each column's longest text, starting from its
        // header; values beyond the header's columns are never written.
        std::vector<qsizetype> widths(size_t(sheet.header.size()), 0);
        for (qsizetype c = 0; c < sheet.header.size(); ++c) {
            widths[size_t(c)] = sheet.header[c].size();
            worksheet_write_string(worksheet, 0, lxw_col_t(c),
                                   OoxmlEscapedUnderscores(sheet.header[c]).toUtf8().constData(),
                                   bold);
        }
        for (size_t r = 0; r < sheet.rows.size() && error == LXW_NO_ERROR; ++r) {
            const QStringList& row = sheet.rows[r];
            for (qsizetype c = 0; c < row.size() && c < sheet.header.size(); ++c) {
                const lxw_row_t at = lxw_row_t(r + 1);
                error = IsPlainNumber(row[c])
                            ? worksheet_write_number(worksheet, at, lxw_col_t(c), row[c].toDouble(),
                                                     nullptr)
                            : worksheet_write_string(
                                  worksheet, at, lxw_col_t(c),
                                  OoxmlEscapedUnderscores(row[c]).toUtf8().constData(), nullptr);
                if (error != LXW_NO_ERROR) {
                    break;
                }
                widths[size_t(c)] = std::max(widths[size_t(c)], row[c].size());
            }
        }
        // A column whose longest text has 10 characters gets 10 × 1.1 + 2 = 13.
        for (size_t c = 0; c < widths.size(); ++c) {
            // Character widths of the default font, with room for the filter arrows.
            worksheet_set_column(worksheet, lxw_col_t(c), lxw_col_t(c), double(widths[c]) * 1.1 + 2,
                                 nullptr);
        }
        // Keeps the header row in view while scrolling; it is set even after a failed cell, before
        // the loop stops.
        worksheet_freeze_panes(worksheet, 1, 0);
        if (error != LXW_NO_ERROR) {
            break;
        }
    }
    errno = 0;
    const lxw_error closed = workbook_close(workbook); // frees the workbook in every case
    // Read at once, before any other call can change errno.
    const int systemError = errno;
    // A cell error comes first and is reported without errno, which belongs to the close.
    if (error != LXW_NO_ERROR) {
        return Reason(error, 0);
    }
    if (closed != LXW_NO_ERROR) {
        return Reason(closed, systemError);
    }
    QFile written(scratch.fileName());
    if (!written.open(QIODevice::ReadOnly)) {
        return written.errorString();
    }
    *bytes = written.readAll();
    return std::nullopt;
}
