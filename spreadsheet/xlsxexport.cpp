#include "xlsxexport.h"

#include "projectfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>

namespace {

// A whole number written without leading zeros goes in as a number, so that the
// spreadsheet sorts and sums it; anything else ("01", "STR: 05", names) stays text.
bool IsPlainNumber(const QString& text) {
    if (text.isEmpty() || text.size() > 9 || (text.size() > 1 && text[0] == QChar('0'))) {
        return false;
    }
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; });
}

QString Reason(lxw_error error) {
    return QString::fromUtf8(lxw_strerror(error));
}

} // namespace

std::optional<QString> WriteXlsx(const QString& path, const std::vector<TableSheet>& sheets) {
    if (const auto refusal = OutputRefusal(path)) {
        return refusal;
    }
    // The library writes a file by name; it goes to a scratch folder first so that the
    // target is replaced in one step.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        return scratch.errorString();
    }
    const QString scratchFile = scratch.filePath(QStringLiteral("export.xlsx"));
    lxw_workbook* workbook = workbook_new(QFile::encodeName(scratchFile).constData());
    if (!workbook) {
        return QStringLiteral("nie można utworzyć skoroszytu");
    }
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_error error = LXW_NO_ERROR;
    for (const TableSheet& sheet : sheets) {
        lxw_worksheet* worksheet =
            workbook_add_worksheet(workbook, sheet.title.left(31).toUtf8().constData());
        if (!worksheet) {
            error = LXW_ERROR_SHEETNAME_ALREADY_USED;
            break;
        }
        std::vector<qsizetype> widths(size_t(sheet.header.size()), 0);
        for (qsizetype c = 0; c < sheet.header.size(); ++c) {
            widths[size_t(c)] = sheet.header[c].size();
            worksheet_write_string(worksheet, 0, lxw_col_t(c), sheet.header[c].toUtf8().constData(),
                                   bold);
        }
        for (size_t r = 0; r < sheet.rows.size(); ++r) {
            const QStringList& row = sheet.rows[r];
            for (qsizetype c = 0; c < row.size() && c < sheet.header.size(); ++c) {
                const lxw_row_t at = lxw_row_t(r + 1);
                error = IsPlainNumber(row[c])
                            ? worksheet_write_number(worksheet, at, lxw_col_t(c), row[c].toDouble(),
                                                     nullptr)
                            : worksheet_write_string(worksheet, at, lxw_col_t(c),
                                                     row[c].toUtf8().constData(), nullptr);
                if (error != LXW_NO_ERROR) {
                    break;
                }
                widths[size_t(c)] = std::max(widths[size_t(c)], row[c].size());
            }
            if (error != LXW_NO_ERROR) {
                break;
            }
        }
        for (size_t c = 0; c < widths.size(); ++c) {
            // Character widths of the default font, with room for the filter arrows.
            worksheet_set_column(worksheet, lxw_col_t(c), lxw_col_t(c), double(widths[c]) * 1.1 + 2,
                                 nullptr);
        }
        worksheet_freeze_panes(worksheet, 1, 0);
        if (error != LXW_NO_ERROR) {
            break;
        }
    }
    const lxw_error closed = workbook_close(workbook); // frees the workbook in every case
    if (error != LXW_NO_ERROR) {
        return Reason(error);
    }
    if (closed != LXW_NO_ERROR) {
        return Reason(closed);
    }
    QFile written(scratchFile);
    if (!written.open(QIODevice::ReadOnly)) {
        return written.errorString();
    }
    return WriteFileAtomically(path, written.readAll());
}
