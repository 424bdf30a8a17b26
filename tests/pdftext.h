#pragma once

// A PDF as a reader gets it back: its text (pdftotext, pages separated by form feeds) and
// its number of pages (pdfinfo), both from poppler-utils.

#include <QProcess>
#include <QStandardPaths>
#include <QString>

inline QString PdfTool(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

inline bool HasPdfTools() {
    return !PdfTool(QStringLiteral("pdftotext")).isEmpty() &&
           !PdfTool(QStringLiteral("pdfinfo")).isEmpty();
}

// Laid out as on the page: the cells of a table's row stay on one line.
inline QString PdfText(const QString& pdf) {
    QProcess p;
    p.start(PdfTool(QStringLiteral("pdftotext")),
            {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int PdfPages(const QString& pdf) {
    QProcess p;
    p.start(PdfTool(QStringLiteral("pdfinfo")), {pdf});
    if (!p.waitForFinished(30000)) {
        return -1;
    }
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("Pages:")) {
            return line.mid(6).trimmed().toInt();
        }
    }
    return -1;
}
