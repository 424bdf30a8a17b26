#include "tableexport.h"

#include "projectfile.h"
#include "tablesheet.h"
#include "xlsxexport.h"

#include <QDir>
#include <QFileInfo>

namespace {

const char* FileWord(TableId table) {
    switch (table) {
    case TableId::Tabela:
        return "adresy";
    case TableId::Strefy:
        return "strefy";
    case TableId::MUW:
        return "muw";
    case TableId::CP:
        return "cp";
    }
    return "";
}

// The order of the grids in the program: addresses, zones, devices, subordinate panels.
const std::vector<TableId> kTables{TableId::Tabela, TableId::Strefy, TableId::MUW, TableId::CP};

} // namespace

std::vector<std::pair<QString, std::vector<TableId>>> ExportFiles(const QString& path) {
    const QFileInfo info(path);
    const QString extension = info.suffix().toLower();
    if (extension == QLatin1String("xlsx")) {
        return {{path, kTables}};
    }
    if (extension != QLatin1String("csv")) {
        return {};
    }
    std::vector<std::pair<QString, std::vector<TableId>>> files;
    const QString stem = info.completeBaseName();
    for (TableId table : kTables) {
        const QString name = QStringLiteral("%1-%2.%3")
                                 .arg(stem, QString::fromLatin1(FileWord(table)), info.suffix());
        files.push_back({info.dir().filePath(name), {table}});
    }
    return files;
}

std::optional<QString> ExportTables(const Project& project, const QString& path) {
    const auto files = ExportFiles(path);
    if (files.empty()) {
        return QStringLiteral("%1: rozszerzenie .csv albo .xlsx").arg(path);
    }
    for (const auto& [file, tables] : files) {
        std::optional<QString> error;
        if (QFileInfo(file).suffix().toLower() == QLatin1String("xlsx")) {
            std::vector<TableSheet> sheets;
            for (TableId table : tables) {
                sheets.push_back(MakeTableSheet(project, table));
            }
            error = WriteXlsx(file, sheets);
        } else {
            error = WriteFileAtomically(file, TableSheetCsv(MakeTableSheet(project, tables[0])));
        }
        if (error) {
            return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), *error);
        }
    }
    return std::nullopt;
}
