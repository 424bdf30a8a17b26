#include "sheetfiles.h"

#include "model.h"

#include <QFile>

SheetFilesImport ImportSheetFiles(Project& project, const std::vector<SheetFile>& files) {
    SheetFilesImport result;
    auto refuse = [&result](const QString& path, const QString& reason) {
        result.refusedPath = path;
        result.reason = reason;
        result.imports.clear();
        return result;
    };
    for (const SheetFile& f : files) {
        QFile file(f.path);
        if (!file.open(QIODevice::ReadOnly)) {
            return refuse(f.path, file.errorString());
        }
        if (file.size() > kMaxImportFileSize) {
            return refuse(f.path, QStringLiteral("plik większy niż %1 kB nie jest tabelą")
                                      .arg(kMaxImportFileSize / 1024));
        }
        const QByteArray bytes = file.read(kMaxImportFileSize + 1);
        if (file.error() != QFileDevice::NoError) {
            return refuse(f.path, file.errorString());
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
