#include "history.h"
#include "model.h"
#include "projecttesting.h"
#include "sheetfiles.h"
#include "tableexport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Tables taken from and written to spreadsheet files as the program's commands do.
class TestSheetFiles : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(bytes);
        }
        return path;
    }

  private slots:
    // Every file accepted: applied together, propagated, one step of the history.
    void filesTakenTogether() {
        Project p;
        const QString a = Write("a.csv", "Nr adresu;Nr strefy\n9;6\n");
        const QString z = Write("z.csv", "Nr strefy;Nazwa strefy\n6;KOTLOWNIA\n");
        const SheetFilesImport result =
            ImportSheetFiles(p, {{TableId::Tabela, a}, {TableId::Strefy, z}});
        QVERIFY(result.imported);
        QCOMPARE(result.changed, 2);
        QCOMPARE(result.imports.size(), size_t(2));
        QCOMPARE(FieldOf(p.Tabela, 9, Tabela::nazwa_strefy), QByteArray("KOTLOWNIA"));
        QVERIFY(p.ProjectChanged);
        QVERIFY(p.history.Undo());
        QCOMPARE(FieldOf(p.Tabela, 9, Tabela::nr_str),
                 FieldOf(Project().Tabela, 9, Tabela::nr_str));
        QVERIFY(!p.history.CanUndo());
    }

    // A refused file, even the last one, leaves the project as it was.
    void refusalTakesNothing_data() {
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("reason");
        QTest::newRow("value") << QByteArray("Nr strefy;Typ strefy\n6;TYP9\n") << "wiersz 2";
        QTest::newRow("too large") << QByteArray(kMaxImportFileSize + 1, ';') << "kB";
        QTest::newRow("missing") << QByteArray() << "";
        // Refused unread: a fifo would wait for a writer, a device give bytes without end.
#ifdef Q_OS_UNIX
        QTest::newRow("fifo") << QByteArray("fifo") << "nie jest zwykłym plikiem (potok)";
        QTest::newRow("endless device")
            << QByteArray("/dev/zero") << "nie jest zwykłym plikiem (urządzenie znakowe)";
#endif
    }
    void refusalTakesNothing() {
        QFETCH(QByteArray, second);
        QFETCH(QString, reason);
        Project p;
        const auto before = RowsByKey(p.Tabela);
        const QString a = Write("a.csv", "Nr adresu;Nazwa adresu\n9;HOL\n");
        QString z;
        if (second.isEmpty()) {
            z = dir_.filePath("brak.csv");
        } else if (second == "fifo") {
            z = dir_.filePath("potok.csv");
#ifdef Q_OS_UNIX
            QCOMPARE(::mkfifo(QFile::encodeName(z).constData(), 0600), 0);
#endif
        } else if (second.startsWith("/dev/")) {
            z = dir_.filePath("urzadzenie.csv");
            QVERIFY(QFile::link(QString::fromLatin1(second), z));
        } else {
            z = Write("z.csv", second);
        }
        const SheetFilesImport result =
            ImportSheetFiles(p, {{TableId::Tabela, a}, {TableId::Strefy, z}});
        QVERIFY(!result.imported);
        QCOMPARE(result.refusedPath, z);
        QVERIFY2(!result.reason.isEmpty() && result.reason.contains(reason),
                 qPrintable(result.reason));
        QVERIFY(result.imports.empty());
        QVERIFY(RowsByKey(p.Tabela) == before);
        QVERIFY(!p.ProjectChanged);
        QVERIFY(!p.history.CanUndo());
    }

    // The names an export writes: one workbook, or a CSV file per table.
    void exportFileNames() {
        const auto xlsx = ExportFiles(QStringLiteral("/x/plan.xlsx"));
        QCOMPARE(xlsx.size(), size_t(1));
        QCOMPARE(xlsx[0].second.size(), size_t(4));
        const auto csv = ExportFiles(QStringLiteral("/x/plan.v2.csv"));
        QCOMPARE(csv.size(), size_t(4));
        QCOMPARE(csv[0].first, QStringLiteral("/x/plan.v2-adresy.csv"));
        QCOMPARE(csv[3].first, QStringLiteral("/x/plan.v2-cp.csv"));
        QCOMPARE(csv[2].second, std::vector<TableId>{TableId::MUW});
        QVERIFY(ExportFiles(QStringLiteral("/x/plan.txt")).empty());
        QVERIFY(ExportTables(Project(), dir_.filePath("plan.txt")).has_value());
    }
};

QTEST_MAIN(TestSheetFiles)
#include "test_sheetfiles.moc"
