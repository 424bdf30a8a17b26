// Fitted columns ("AutoKolumny" 1) show their titles and texts in full: no column is
// narrower than its title and its widest text, only the width left over is shared by the
// design widths, and a window narrower than that scrolls sideways.

#include "codes.h"
#include "model.h"
#include "projecttesting.h"
#include "tablewindowtesting.h"
#include "tfcp.h"
#include "tfmuw.h"
#include "tfstrefy.h"
#include "tftabela.h"

#include <QScrollBar>

#include <memory>

namespace {

std::unique_ptr<TableWindow> MakeWindow(int which, Session& session) {
    switch (which) {
    case 0:
        return std::make_unique<TFTabela>(session);
    case 1:
        return std::make_unique<TFStrefy>(session);
    case 2:
        return std::make_unique<TFMUW>(session);
    default:
        return std::make_unique<TFCP>(session);
    }
}

// The width a title needs when it may take two lines, split between two of its words.
int TitleNeeds(const QFontMetrics& fm, const QString& title) {
    const QStringList words = title.split(QLatin1Char(' '));
    int best = fm.horizontalAdvance(title);
    for (int split = 1; split < words.size(); ++split) {
        best = std::min(best, std::max(fm.horizontalAdvance(words.mid(0, split).join(' ')),
                                       fm.horizontalAdvance(words.mid(split).join(' '))));
    }
    return best + 4; // the title is drawn 2 pixels inside its section on each side
}

} // namespace

class TestFittedColumns : public QObject {
    Q_OBJECT

  private slots:
    void titlesAndTextsShowInFull_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("width");
        for (int window = 0; window < 4; ++window) {
            // The designed share of the main window, and a wide window.
            for (int width : {390, 1400}) {
                QTest::addRow("%s %d",
                              window == 0   ? "addresses"
                              : window == 1 ? "zones"
                              : window == 2 ? "devices"
                                            : "subordinate panels",
                              width)
                    << window << width;
            }
        }
    }
    void titlesAndTextsShowInFull() {
        QFETCH(int, window);
        QFETCH(int, width);
        Session session;
        // Texts as long as they come: a name of 12 characters, the longest conditions.
        QVERIFY(EditRow(session.project.MUW, 1, [](TableStore& t) {
            t.SetText(MUW::nazwa_uw, "KLATKA B 2/3");
            t.SetText(MUW::zalaczanie, "1");
        }));
        std::unique_ptr<TableWindow> w = MakeWindow(window, session);
        ShowAndActivate(*w, width, 420);
        const QFontMetrics titles(w->Grid()->horizontalHeader()->font());
        const QFontMetrics cells(w->Grid()->font());
        const TableModel& model = *w->Model();
        int total = 0;
        for (int c = 0; c < w->ColumnCount(); ++c) {
            const int shown = w->ColumnWidth(c);
            total += shown;
            const QString title = model.headerData(c, Qt::Horizontal).toString();
            QVERIFY2(TitleNeeds(titles, title) <= shown,
                     qPrintable(QStringLiteral("%1: %2").arg(title).arg(shown)));
            for (int row = 0; row < model.rowCount(); ++row) {
                const QString text = model.index(row, c).data().toString();
                QVERIFY2(cells.horizontalAdvance(text) + 6 <= shown,
                         qPrintable(QStringLiteral("%1 \"%2\": %3").arg(title, text).arg(shown)));
            }
            for (const CodeEntry& entry : Codes(w->Table(), model.Column(c).field)) {
                QVERIFY2(cells.horizontalAdvance(entry.text) + 6 <= shown,
                         qPrintable(QStringLiteral("%1 \"%2\"").arg(title, entry.text)));
            }
        }
        const int available = w->Grid()->viewport()->width();
        QScrollBar* sideways = w->Grid()->horizontalScrollBar();
        if (total > available) {
            // Narrower than the texts: the grid scrolls sideways, every column at its least.
            for (int c = 0; c < w->ColumnCount(); ++c) {
                QCOMPARE(w->ColumnWidth(c), w->MinimumColumnWidth(c));
            }
            QVERIFY(sideways->maximum() > 0);
        } else {
            QCOMPARE(total, available);
            QCOMPARE(sideways->maximum(), 0);
        }
    }

    // What is left over goes by the design widths: at 1400 pixels the addresses window's
    // "Typ adresu" (108) gains more than twice what "Nr strefy" (45) gains.
    void leftoverSharedByDesignWidths() {
        Session session;
        TFTabela w(session);
        ShowAndActivate(w, 1400, 420);
        const int gain7 = w.ColumnWidth(7) - w.MinimumColumnWidth(7);
        const int gain0 = w.ColumnWidth(0) - w.MinimumColumnWidth(0);
        QVERIFY(gain0 > 0);
        QVERIFY2(std::abs(gain7 * 45 - gain0 * 108) <= 108,
                 qPrintable(QStringLiteral("%1 %2").arg(gain7).arg(gain0)));
    }
};

QTEST_MAIN(TestFittedColumns)
#include "test_fittedcolumns.moc"
