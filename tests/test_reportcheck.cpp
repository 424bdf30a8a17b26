// The commissioning report's section "Sprawdzenie projektu": what the check found, by
// severity with items and sentences, or that it found nothing.

#include "commissioningreport.h"
#include "model.h"
#include "projecttesting.h"

#include <QTest>
#include <QTextDocument>

namespace {

// The section's text, from its heading to the signature lines.
QString Section(const Project& project) {
    // A fixed print time keeps the built report the same from one run to the next.
    ReportOptions options;
    options.printed = QDateTime(QDate(2026, 12, 13), QTime(10, 42));
    const QString text = BuildReport(project, options)->toPlainText();
    const qsizetype from = text.indexOf(QStringLiteral("Sprawdzenie projektu"));
    const qsizetype to = text.indexOf(QStringLiteral("Konfigurację wprowadził"));
    // Gives an empty string if either marker is missing or the end comes first; the end marker is
    // left out and the text trimmed, so the result starts at the heading.
    return from >= 0 && to > from ? text.mid(from, to - from).trimmed() : QString();
}

} // namespace

class TestReportCheck : public QObject {
    Q_OBJECT

  private slots:
    void sectionListsTheFindingsWithTheirItems() {
        Project p;
        // Putting address 7 into the system with a name gives the one error checked below, and the
        // passwords left unset give the HASLO-DOMYSLNE warning.
        QVERIFY(EditRow(p.Tabela, 7, [](TableStore& t) {
            t.SetText(Tabela::w_systemie, "3");
            t.SetText(Tabela::nazwa_adr, "KOT\xa3OWNIA"); // KOTŁOWNIA
        }));
        const QStringList lines = Section(p).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Eight lines: heading, summary, error heading, one error, warning heading and three
        // warnings.
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines[1], QStringLiteral("Sprawdzenie według 20 reguł programu (opisanych w jego "
                                          "pomocy): 1 błąd, 3 ostrzeżenia."));
        QCOMPARE(lines[2], QStringLiteral("Błędy (1)"));
        QVERIFY2(lines[3].contains(QStringLiteral("ADR-BEZ-STREFY – Adresy 7: Adres 7 „KOTŁOWNIA” "
                                                  "jest w systemie (LA i LB)")),
                 qPrintable(lines[3]));
        QCOMPARE(lines[4], QStringLiteral("Ostrzeżenia (3)"));
        QVERIFY(lines[5].contains(QStringLiteral("HASLO-DOMYSLNE – Ustawienia Poziom 1: ")));
    }

    void sectionSaysWhenNothingWasFound() {
        Project p;
        // With all three passwords set, an empty project has no findings, so the section is only
        // its heading and the summary line.
        p.globals.passwordLevel1 = "47";
        p.globals.passwordLevel2 = "815";
        p.globals.passwordLevel3 = "9026";
        QCOMPARE(Section(p), QStringLiteral("Sprawdzenie projektu\nSprawdzenie według 20 reguł "
                                            "programu (opisanych w jego pomocy): bez błędów, "
                                            "ostrzeżeń i uwag."));
    }
};

QTEST_MAIN(TestReportCheck)
#include "test_reportcheck.moc"
