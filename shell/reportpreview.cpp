/*
 * Extends the print preview with a "Zapisz PDF" action that writes the report through the writePdf
 * callback, whose result carries ok, the page count and an error text for the closing message. The
 * constructor works out the file offered first, finds the dialog's toolbar and its print action,
 * adds the save action and sizes the dialog to the screen. SavePdf asks for a path, keeps it as
 * the next offer, refuses the project file itself and then calls the callback.
 */
#include "reportpreview.h"

#include "dialogstyle.h"
#include "systemerror.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// A project of this name counts as unnamed, like an empty one.
const QString kUnnamedProject = QStringLiteral("beznazwy");

// Mnemonic markers are removed and the shortcut appended in the platform's text: "&Print" with
// Ctrl+P gives "Print (Ctrl+P)".
QString WithShortcut(const QString& text, const QKeySequence& key) {
    return QStringLiteral("%1 (%2)").arg(QString(text).remove(QLatin1Char('&')),
                                         key.toString(QKeySequence::NativeText));
}

} // namespace

ReportPreview::ReportPreview(std::function<PdfResult(const QString&)> writePdf,
                             const QString& projectFile, const QString& folder, QWidget* parent)
    : QPrintPreviewDialog(parent), writePdf_(std::move(writePdf)) {
    // A named project offers its report beside it under its complete base name: "a.b.prj" gives
    // "a.b-raport.pdf"; otherwise "raport.pdf" in folder.
    const bool named = !projectFile.isEmpty() && projectFile != kUnnamedProject;
    if (named) {
        // projectFile_ stays empty for an unnamed project, so SavePdf has no file to guard.
        projectFile_ = projectFile;
        const QFileInfo file(projectFile);
        offeredPath_ =
            file.absoluteDir().filePath(file.completeBaseName() + QStringLiteral("-raport.pdf"));
    } else {
        offeredPath_ = QDir(folder).filePath(QStringLiteral("raport.pdf"));
    }

    // The first toolbar found, or null; each toolbar step below checks it.
    auto* toolBar = findChild<QToolBar*>();
    // The dialog's own print action, known by its caption in the dialog's language.
    const QString printCaption = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    if (toolBar) {
        for (QAction* action : toolBar->actions()) {
            // The last action whose text equals the caption is taken.
            if (action->text() == printCaption) {
                print_ = action;
            }
        }
    }
    if (print_) {
        print_->setShortcut(QKeySequence::Print);
        print_->setToolTip(WithShortcut(print_->text(), QKeySequence(QKeySequence::Print)));
    }

    savePdf_ = new QAction(QStringLiteral("Zapisz PDF..."), this);
    savePdf_->setIconText(QStringLiteral("Zapisz PDF"));
    savePdf_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    savePdf_->setShortcut(QKeySequence::Save);
    savePdf_->setToolTip(
        WithShortcut(QStringLiteral("Zapisz raport jako PDF"), QKeySequence(QKeySequence::Save)));
    connect(savePdf_, &QAction::triggered, this, &ReportPreview::SavePdf);
    if (toolBar) {
        toolBar->addSeparator();
        toolBar->addAction(savePdf_);
        if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(savePdf_))) {
            // Text beside the icon, so the new command reads as words, not an icon alone.
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        // The toolbar's buttons take no focus of their own: Tab could never reach them.
        for (QToolButton* button : toolBar->findChildren<QToolButton*>()) {
            // TabFocus lets Tab reach the buttons while a click still takes no focus.
            button->setFocusPolicy(Qt::TabFocus);
        }
    } else {
        // Without a toolbar the action is added to the dialog, so its shortcut still works.
        addAction(savePdf_); // the shortcut at least
    }
    DialogStyle::NameControls(this);
    // Wide enough for every button of the toolbar (none hidden behind its "»"), as tall as
    // the screen allows, for reading a whole page.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const int wanted = toolBar ? toolBar->sizeHint().width() + 40 : width();
        // The width is the toolbar's plus 40, at least 800 and at most the screen's; the height is
        // nine tenths of it: a 1920 by 1040 area with a 700 pixel toolbar gives 800 by 936.
        resize(std::min(area.width(), std::max(wanted, 800)), area.height() * 9 / 10);
    }
}

void ReportPreview::SavePdf() {
    QFileDialog dialog(this, QStringLiteral("Zapisz raport jako PDF"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Dokument PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    const QFileInfo offered(offeredPath_);
    // A folder that no longer exists is not set; the file name is still offered.
    if (offered.absoluteDir().exists()) {
        dialog.setDirectory(offered.absolutePath());
    }
    dialog.selectFile(offered.fileName());
    // Cancelling or choosing nothing leaves everything as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString path = dialog.selectedFiles().constFirst();
    // Kept even when refused below, so the next dialog starts from the user's last choice.
    offeredPath_ = path;
    if (!projectFile_.isEmpty() && IsSameFile(path, projectFile_)) {
        DialogStyle::ShowMessage(this, QStringLiteral("To jest plik projektu:\n%1\n\nRaport go "
                                                      "nie zastąpi; wybierz inny plik.")
                                           .arg(QDir::toNativeSeparators(path)));
        return;
    }
    // The message gives the page count on success, else the callback's error text.
    const PdfResult written = writePdf_(path);
    DialogStyle::ShowMessage(
        this, written.ok ? QStringLiteral("Raport zapisano w pliku:\n%1\n\nStron: %2")
                               .arg(QDir::toNativeSeparators(path))
                               .arg(written.pages)
                         : QStringLiteral("Nie udało się zapisać raportu w pliku:\n%1\n\n%2")
                               .arg(QDir::toNativeSeparators(path), written.error));
}
