/*
 * Reads table files for import, each a CSV file or an .xlsx workbook, and changes the project only
 * when all of them pass. ReadSheetFile turns one file into records, choosing a workbook's sheet
 * with SheetOf. ImportSheetFiles reads every file, checks the readable ones together with
 * CheckTableImports, and applies them with ApplyTableImports only when no file was refused.
 */
#include "sheetfiles.h"

#include "model.h"
#include "printabletext.h"
#include "xlsxread.h"

#include <QDir>
#include <QFileInfo>

// The path with native separators and control characters escaped, with the sheet added only when
// one was chosen.
QString SheetFileRefusal::Where() const {
    const QString file = EscapeControls(QDir::toNativeSeparators(path));
    return sheet.isEmpty() ? file : QStringLiteral("%1 (arkusz %2)").arg(file, QuotedValue(sheet));
}

// A sheet matches the table's caption ignoring case and surrounding spaces; without a match, a
// workbook with a single sheet still gives sheet 0, and any other gives -1.
int SheetOf(const QStringList& sheets, TableId table) {
    const QString caption = Describe(table).caption;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        if (sheets[i].trimmed().compare(caption, Qt::CaseInsensitive) == 0) {
            return int(i);
        }
    }
    return sheets.size() == 1 ? 0 : -1;
}

namespace {

// The old binary workbook (.xls) and an encrypted .xlsx are both OLE compound files.
bool IsCompoundFile(QByteArrayView bytes) {
    return bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

} // namespace

std::optional<QString> ReadSheetFile(const SheetFile& file, SheetRecords* read) {
    // Cleared first, so a refused file never keeps records, a sheet or a format left from an
    // earlier call.
    read->records.clear();
    read->sheet.clear();
    read->format.clear();
    read->unreadable = false;
    QByteArray bytes;
    if (const auto refusal = ReadTableFile(file.path, &bytes)) {
        read->unreadable = refusal->kind == FileReadRefusal::Kind::Unreadable;
        return refusal->reason;
    }
    if (IsCompoundFile(bytes)) {
        return QStringLiteral("to skoroszyt w starym formacie .xls albo zaszyfrowany: zapisz go "
                              "jako .xlsx albo CSV");
    }
    // Zip content or an .xlsx suffix makes it a workbook; anything else is read as CSV, whatever
    // its suffix.
    const bool workbook =
        LooksLikeZip(bytes) ||
        QFileInfo(file.path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
    if (!workbook) {
        const Csv::ReadResult csv = Csv::Read(bytes);
        if (!csv.ok) {
            return ImportRefusal{csv.errorLine, 0, {}, csv.error}.Text();
        }
        read->records = csv.document.records;
        read->format = Csv::FormatName(csv.document);
        return std::nullopt;
    }
    XlsxWorkbook book;
    if (const auto error = book.Open(bytes)) {
        return error;
    }
    const QStringList names = book.SheetNames();
    const int index = SheetOf(names, file.table);
    if (index < 0) {
        QStringList quoted;
        for (const QString& name : names) {
            quoted << QuotedValue(name);
        }
        return QStringLiteral("skoroszyt nie ma arkusza „%1” (ma: %2)")
            .arg(Describe(file.table).caption, quoted.join(QStringLiteral(", ")));
    }
    read->sheet = names[index];
    if (const auto error = book.ReadSheet(index, &read->records)) {
        return error;
    }
    read->format = QStringLiteral("skoroszyt, arkusz %1").arg(QuotedValue(read->sheet));
    return std::nullopt;
}

SheetFilesImport ImportSheetFiles(Project& project, const std::vector<SheetFile>& files) {
    SheetFilesImport result;
    // Every file read first; those read are checked together, so that the zone columns of
    // an address file are compared with the zones as a zone file beside it makes them.
    std::vector<SheetRecords> read(files.size());
    std::vector<TableRecords> checked;
    std::vector<size_t> checkedFile;
    std::vector<std::optional<SheetFileRefusal>> refusals(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        if (const auto reason = ReadSheetFile(files[i], &read[i])) {
            refusals[i] = SheetFileRefusal{
                files[i].table, files[i].path, read[i].sheet, {*reason}, read[i].unreadable};
            continue;
        }
        // The pointer into read stays valid because read is sized once before the loop and never
        // grows.
        checked.push_back({files[i].table, &read[i].records});
        checkedFile.push_back(i);
    }
    std::vector<ImportCheck> checks = CheckTableImports(project, checked);
    // checkedFile[c] is the file that checked[c] came from, which is how each check finds its
    // file.
    for (size_t c = 0; c < checks.size(); ++c) {
        const size_t i = checkedFile[c];
        if (!checks[c].import) {
            refusals[i] = SheetFileRefusal{files[i].table, files[i].path, read[i].sheet,
                                           checks[c].Lines(), false};
            continue;
        }
        checks[c].import->format = read[i].format;
    }
    for (const auto& refusal : refusals) {
        if (refusal) {
            result.refusals.push_back(*refusal);
        }
    }
    // One refused file stops the whole import: nothing is applied and imports stays empty.
    if (!result.refusals.empty()) {
        return result;
    }
    // Every check holds an import here, because any check without one left a refusal above.
    for (ImportCheck& check : checks) {
        result.imports.push_back(std::move(*check.import));
    }
    result.changed = ApplyTableImports(project, result.imports);
    result.imported = true;
    return result;
}
