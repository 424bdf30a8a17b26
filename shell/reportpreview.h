#pragma once

#include "commissioningreport.h"

#include <QPrintPreviewDialog>

#include <functional>

class QAction;

// The report's print preview, usable from the keyboard: Ctrl+P prints (the printer
// dialog), Ctrl+S saves the report as a PDF file, Escape closes it; Tab reaches the
// toolbar's buttons, each named for screen readers.
class ReportPreview : public QPrintPreviewDialog {
    Q_OBJECT

  public:
    // writePdf writes the whole report into a file. projectFile: the open project's file
    // ("beznazwy" or empty when it has none), which a PDF must never replace and beside
    // which the PDF is offered; otherwise it is offered in `folder`.
    ReportPreview(std::function<PdfResult(const QString&)> writePdf, const QString& projectFile,
                  const QString& folder, QWidget* parent);

    // The preview's own print command, and the saving as PDF.
    QAction* PrintAction() const { return print_; }
    QAction* SavePdfAction() const { return savePdf_; }

  private:
    void SavePdf();

    std::function<PdfResult(const QString&)> writePdf_;
    QString projectFile_;
    QString offeredPath_;
    QAction* print_ = nullptr;
    QAction* savePdf_ = nullptr;
};
