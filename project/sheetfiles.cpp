/*
 * Reads and checks each file in order, stops at the first refusal, and only after all have passed
 * applies their imports to the project together.
 */
#include "sheetfiles.h"

#include "model.h"

#include <QFile>

SheetFilesImport ImportSheetFiles(Project& project, const std::vector<SheetFile>& files) {
    SheetFilesImport result;
    auto refuse = [&result](const QString& path, const QString& reason) {
        result.refusedPath = path;
        result.reason = reason;
        // Clearing the imports gathered so far keeps a refused result from listing files that were
        // never applied.
        result.imports.clear();
        return result;
    };
    for (const SheetFile& f : files) {
        QByteArray bytes;
        if (const auto refusal = ReadTableFile(f.path, &bytes)) {
            return refuse(f.path, refusal->reason);
        }
        ImportCheck check = CheckTableImport(project, f.table, bytes);
        if (!check.import) {
            return refuse(f.path, check.refusal.Text());
        }
        result.imports.push_back(std::move(*check.import));
    }
    result.changed = ApplyTableImports(project, result.imports);
    result.imported = true;
    return result;
}
