// "Plik > Protokół zmian" on the real main window: the baseline offered from the project's
// journal (its hand-over mark, its entries) or typed as a file, the seed and the walk-test
// sheet; the record the print preview prints; a baseline that cannot be loaded.

#include "changerecordcommand.h"
#include "journal.h"
#include "modaltesting.h"
#include "model.h"
#include "pdftext.h"
#include "projectfile.h"
#include "projecttesting.h"
#include "propagation.h"
#include "reportpreview.h"
#include "session.h"
#include "shelltesting.h"
#include "tfprotokolzmian.h"
#include "tfraport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>

using namespace ModalTesting;

namespace {

// Zone 3 "PARTER" with addresses 10 and 11, device 01 following it; saved at path, with a
// journal beside it: the project saved (entry 1), then marked as handed over (entry 2).
bool SaveHandedOver(const QString& path) {
    Session s;
    Project& p = s.project;
    for (int a : {10, 11}) {
        EditRow(p.Tabela, a, [](TableStore& t) {
            t.SetInteger(Tabela::nr_str, 3);
            t.SetInteger(Tabela::w_systemie, 1);
        });
    }
    EditRow(p.Strefy, 3, [](TableStore& t) { t.SetText(Strefy::nazwa_strefy, "PARTER"); });
    EditRow(p.MUW, 1, [](TableStore& t) {
        t.SetInteger(MUW::w_systemie, 1);
        t.SetInteger(MUW::zalaczanie, 3);
        t.SetInteger(MUW::el_zal_1, 202);
    });
    PropagateZoneInfo(p);
    p.ProjectFileName = path;
    if (!SaveProject(p).ok) {
        return false;
    }
    Journal journal;
    JournalEntry save;
    JournalEntry mark;
    mark.event = JournalEvent::HandOver;
    mark.marks = 1;
    return !journal.Attach(Journal::PathFor(path)) && !journal.Add(save, FormatProjectFile(p)) &&
           !journal.Add(mark);
}

// Prints what the preview shows into a PDF file and gives its text.
QString PrintedText(QPrintPreviewDialog* preview, const QString& pdf) {
    auto* widget = preview->findChild<QPrintPreviewWidget*>();
    if (!widget) {
        return {};
    }
    if (!QTest::qWaitFor([widget] { return widget->pageCount() > 0; }, 10000)) {
        return {};
    }
    preview->printer()->setOutputFormat(QPrinter::PdfFormat);
    preview->printer()->setOutputFileName(pdf);
    widget->print();
    return PdfText(pdf);
}

} // namespace

class TestChangeRecordDialog : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

  private slots:
    void initTestCase() { QVERIFY2(HasPdfTools(), "pdftotext and pdfinfo are needed"); }
    void cleanup() { Finish(); }

    // The hand-over mark is offered first; the record measures the unsaved change from it,
    // with the seed typed and the walk-test sheet asked for.
    void recordFromTheHandOverMark() {
        const QString path = dir_.filePath(QStringLiteral("obiekt.prc"));
        QVERIFY(SaveHandedOver(path));
        MainWindowRig rig;
        QVERIFY(rig.window->Commands().OpenProjectFile(path));
        EditRow(rig.project().Strefy, 3,
                [](TableStore& t) { t.SetText(Strefy::nazwa_strefy, "PARTER A"); });
        QVERIFY(rig.project().ProjectChanged());

        QString offered;
        WhenModal<TFProtokolZmian>([&](TFProtokolZmian* d) {
            QVERIFY(d->HandOverRadio->isEnabled() && d->HandOverRadio->isChecked());
            offered = d->HandOverRadio->text();
            // Entry 1 keeps the project; the mark itself keeps none.
            QCOMPARE(d->EntryList->count(), 1);
            QVERIFY(d->EntryList->itemText(0).startsWith(QStringLiteral("wpis 1, ")));
            d->SeedBox->setFocus();
            d->SeedBox->selectAll();
            Type(d->SeedBox, QStringLiteral("77"));
            Click(d->WalkTestBox);
            Type(d->SiteEdit, QStringLiteral("Hala Łódź"));
            Click(d, QStringLiteral("Podgląd"));
        });
        QString text;
        QString offeredPdf;
        WhenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) {
            QCOMPARE(preview->windowTitle(), QStringLiteral("Protokół zmian"));
            text = PrintedText(preview, dir_.filePath(QStringLiteral("zmiany.pdf")));
            // Saved as a PDF, it is offered beside the project under a name of its own.
            auto* own = qobject_cast<ReportPreview*>(preview);
            QVERIFY(own);
            WhenModal<QFileDialog>([&](QFileDialog* files) {
                offeredPdf = files->selectedFiles().value(0);
                files->reject();
            });
            own->SavePdfAction()->trigger();
            preview->reject();
        });
        rig.window->Action(MainCommand::ChangeRecord)->trigger();
        Finish();
        QVERIFY2(offered.contains(QStringLiteral("(wpis 1, ")), qPrintable(offered));
        QCOMPARE(offeredPdf, dir_.filePath(QStringLiteral("obiekt-zmiany.pdf")));
        const QString flat = text.simplified();
        for (const QString& expected :
             {QStringLiteral("Protokół zmian w konfiguracji centrali KVN80"),
              QStringLiteral("Hala Łódź"), QStringLiteral("stan odbioru"),
              QStringLiteral("(wpis 1)"), QStringLiteral("obiekt.prc (niezapisane zmiany)"),
              QStringLiteral("Zmiany (1)"), QStringLiteral("PARTER PARTER A"),
              QStringLiteral("UW 01: sterowane przez strefę 3"),
              QStringLiteral("Ziarno losowania: 77"), QStringLiteral("Arkusz próby obchodowej")}) {
            QVERIFY2(flat.contains(expected), qPrintable(expected + QStringLiteral("\n") + text));
        }
        // The project is only read.
        QVERIFY(rig.project().ProjectChanged());
        QCOMPARE(FieldOf(rig.project().Strefy, 3, Strefy::nazwa_strefy), QByteArray("PARTER A"));
    }

    // "Raport" with "Dołącz arkusz próby obchodowej" ticked: the report ends with the sheet,
    // after the matrix; unticked (the next time, as the box starts), it has none.
    void reportWithTheWalkTestSheet_data() {
        QTest::addColumn<bool>("tick");
        QTest::newRow("ticked") << true;
        QTest::newRow("left as it is") << false;
    }
    void reportWithTheWalkTestSheet() {
        QFETCH(bool, tick);
        const QString path = dir_.filePath(QStringLiteral("obiekt.prc"));
        QVERIFY(SaveHandedOver(path));
        MainWindowRig rig;
        QVERIFY(rig.window->Commands().OpenProjectFile(path));
        bool startedUnticked = false;
        WhenModal<TFRaport>([&](TFRaport* d) {
            QCheckBox* walkTest = nullptr;
            for (QCheckBox* b : d->findChildren<QCheckBox*>()) {
                if (b->text() == QStringLiteral("Dołącz arkusz próby obchodowej")) {
                    walkTest = b;
                }
            }
            QVERIFY(walkTest);
            startedUnticked = !walkTest->isChecked();
            if (tick) {
                Click(walkTest);
            }
            Click(d, QStringLiteral("Podgląd"));
        });
        QString text;
        WhenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) {
            text = PrintedText(preview, dir_.filePath(QStringLiteral("raport.pdf")));
            preview->reject();
        });
        rig.window->Action(MainCommand::Report)->trigger();
        Finish();
        QVERIFY(startedUnticked);
        const qsizetype matrix = text.indexOf(QStringLiteral("Macierz sterowań"));
        const qsizetype sheet = text.indexOf(QStringLiteral("Arkusz próby obchodowej"));
        QVERIFY2(matrix >= 0, qPrintable(text));
        QCOMPARE(sheet > matrix, tick);
        QCOMPARE(sheet >= 0, tick);
        if (tick) {
            QVERIFY2(
                text.mid(sheet).contains(QRegularExpression(QStringLiteral("\\n *10 +\\S.*☐"))),
                qPrintable(text.mid(sheet)));
        }
    }

    // The site goes into the settings file as the report's does: a character that file
    // cannot hold is taken out as it is typed, and a note under the fields says so.
    void siteKeepsToWhatTheSettingsFileHolds() {
        MainWindowRig rig;
        QString site;
        QString note;
        WhenModal<TFProtokolZmian>([&](TFProtokolZmian* d) {
            d->SiteEdit->setFocus();
            Type(d->SiteEdit, QStringLiteral("Hala №5 Łódź"));
            site = d->SiteEdit->text();
            for (QLabel* label : d->findChildren<QLabel*>()) {
                if (label->isVisible() && label->text().startsWith(QStringLiteral("Pole „"))) {
                    note = label->text();
                }
            }
            Click(d, QStringLiteral("Anuluj"));
        });
        rig.window->Action(MainCommand::ChangeRecord)->trigger();
        Finish();
        QCOMPARE(site, QStringLiteral("Hala 5 Łódź"));
        QVERIFY2(note.startsWith(QStringLiteral("Pole „Obiekt”: pominięto znak spoza strony "
                                                "kodowej Windows-1250 („№”)")),
                 qPrintable(note));
    }

    // A project without a journal offers a file only; none typed, the dialog asks for one;
    // a file that is no project is told with its reason, and no preview is shown.
    void baselineFileThatCannotBeLoaded() {
        MainWindowRig rig;
        const QString damaged = dir_.filePath(QStringLiteral("uszkodzony.prc"));
        QFile f(damaged);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#ver:1.7\r\n");
        f.close();
        QStringList messages;
        WhenModal<TFProtokolZmian>([&](TFProtokolZmian* d) {
            QVERIFY(!d->HandOverRadio->isEnabled());
            QVERIFY(
                d->HandOverRadio->text().endsWith(QStringLiteral("(projekt nie ma dziennika)")));
            QVERIFY(!d->EntryRadio->isEnabled());
            QVERIFY(d->FileRadio->isChecked());
            WhenModal<QMessageBox>([&](QMessageBox* box) {
                messages << box->text();
                Click(box->button(QMessageBox::Ok));
            });
            Click(d, QStringLiteral("Podgląd"));
            QVERIFY(d->isVisible());
            // "Wybierz..." fills the field from the file dialog.
            WhenModal<QFileDialog>([&](QFileDialog* files) { ChooseFile(files, damaged); });
            Click(d->ChooseFileButton);
            QCOMPARE(d->FileEdit->text(), QDir::toNativeSeparators(damaged));
            AnswerMessage(&messages);
            Click(d, QStringLiteral("Podgląd"));
        });
        rig.window->Action(MainCommand::ChangeRecord)->trigger();
        Finish();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0], QStringLiteral("Podaj plik projektu ze stanem przed zmianą."));
        QVERIFY2(messages[1].startsWith(QStringLiteral("Nie wczytano stanu przed zmianą:\n")) &&
                     messages[1].contains(QStringLiteral("uszkodzony.prc")),
                 qPrintable(messages[1]));
    }
};

QTEST_MAIN(TestChangeRecordDialog)
#include "test_changerecorddialog.moc"
