// Name cells tell their rule: the name columns' hints, the status line while a name is
// edited, and a refused or a thirteenth character reported there instead of vanishing.

#include "keyfilter.h"
#include "model.h"
#include "projecttesting.h"
#include "tabledescription.h"
#include "tablewindowtesting.h"
#include "tfmuw.h"
#include "tfstrefy.h"
#include "tftabela.h"

#include <QLineEdit>
#include <QStatusTipEvent>

#include <memory>

namespace {

// Records what reaches the status line of the window it watches.
class StatusLine : public QObject {
  public:
    explicit StatusLine(QWidget* window) { window->installEventFilter(this); }
    QStringList shown;
    QString Last() const { return shown.isEmpty() ? QString() : shown.last(); }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::StatusTip) {
            shown << static_cast<QStatusTipEvent*>(event)->tip();
        }
        return false;
    }
};

std::unique_ptr<TableWindow> MakeWindow(TableId table, Session& session) {
    switch (table) {
    case TableId::Tabela:
        return std::make_unique<TFTabela>(session);
    case TableId::Strefy:
        return std::make_unique<TFStrefy>(session);
    default:
        return std::make_unique<TFMUW>(session);
    }
}

} // namespace

class TestNameRule : public QObject {
    Q_OBJECT

  private slots:
    // The text the user reads and the filter that acts agree on every character.
    void ruleTextIsTheFilter() {
        const QString rule = NameRuleText();
        QVERIFY(rule.startsWith(QStringLiteral("do 12 znaków: A-Z, 0-9, spacja i ")));
        QString signs = rule.mid(rule.indexOf(QStringLiteral("spacja i ")) + 9);
        signs.remove(QLatin1Char(' '));
        for (char16_t u = 0x20; u < 0x180; ++u) {
            const QChar c(u);
            if (!c.isPrint()) {
                continue; // control characters are keys, not text
            }
            const bool described =
                (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ' || signs.contains(c);
            const auto kept = FilterTypedChar(c);
            if (u >= 'a' && u <= 'z') {
                QCOMPARE(kept, std::optional<QChar>(c.toUpper()));
            } else {
                QVERIFY2(described == (kept == std::optional<QChar>(c)),
                         qPrintable(QStringLiteral("character U+%1").arg(int(u), 4, 16)));
            }
        }
    }

    void nameCellsTellTheirRule_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("key");
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("addresses") << int(TableId::Tabela) << 6 << 3 << QByteArray("ADRES NR 003");
        QTest::newRow("zones") << int(TableId::Strefy) << 1 << 3 << QByteArray("STREFA NR 03");
        QTest::newRow("devices") << int(TableId::MUW) << 1 << 3 << QByteArray("URZ WY NR 03");
    }
    void nameCellsTellTheirRule() {
        QFETCH(int, table);
        QFETCH(int, column);
        QFETCH(int, key);
        QFETCH(QByteArray, before);
        Session session;
        std::unique_ptr<TableWindow> w = MakeWindow(TableId(table), session);
        StatusLine status(w.get());
        ShowAndActivate(*w, 900, 420);

        // The column's hint gives the rule after what the column holds.
        const QString hint =
            w->Model()->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString();
        QVERIFY2(hint.endsWith(QLatin1Char('\n') + NameRuleText()), qPrintable(hint));

        // A refused first character starts no edit, and says so.
        ClickCell(*w, CellOf(*w, key, column));
        Type(QStringLiteral("#"));
        QCOMPARE(status.Last(), RefusedCharacterText(QLatin1Char('#')));
        QVERIFY(!qobject_cast<QLineEdit*>(QApplication::focusWidget()));

        // Typing opens the editor: the status line gives the rule while it is open.
        Type(QStringLiteral("k"));
        QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QVERIFY(status.shown.contains(NameRuleText()));
        Type(QStringLiteral("ą"));
        QCOMPARE(status.Last(), RefusedCharacterText(QChar(u'ą')));
        Type(QStringLiteral("latka 12 b"));
        QCOMPARE(status.Last(), RefusedCharacterText(QChar(u'ą')));
        // The twelfth character fits; the thirteenth is refused and reported.
        Type(QStringLiteral("c"));
        QCOMPARE(qobject_cast<QLineEdit*>(QApplication::focusWidget())->text().size(), 12);
        QCOMPARE(status.Last(), RefusedCharacterText(QChar(u'ą')));
        Type(QStringLiteral("d"));
        QCOMPARE(status.Last(), NameFullText(12));
        Press(Qt::Key_Return);
        const TableDescription& d = Describe(TableId(table));
        QTRY_COMPARE(FieldOf(session.project.*d.store, key, d.columns[size_t(column)].field),
                     QByteArray("KLATKA 12 BC"));
        QVERIFY(before != "KLATKA 12 BC");
        // The editor closed: the rule leaves the status line.
        QTRY_COMPARE(status.Last(), QString());
    }
};

QTEST_MAIN(TestNameRule)
#include "test_namerule.moc"
