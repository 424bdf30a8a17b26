#include "findingswindow.h"
#include "importdialog.h"
#include "shelltesting.h"
#include "tablegrid.h"
#include "tablemodel.h"
#include "tablewindow.h"
#include "tfadresyedit.h"
#include "tfcheckpass.h"
#include "tfcp.h"
#include "tferror.h"
#include "tfmuw.h"
#include "tfmuwedit.h"
#include "tfodczytzapis.h"
#include "tfokienko.h"
#include "tfopcje.h"
#include "tfpass.h"
#include "tfprzedwyslaniem.h"
#include "tfsprawdzenie.h"
#include "tfstrefy.h"
#include "tfstrefyedit.h"
#include "tftabela.h"
#include "tfzmiany.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

// Every control reaches screen readers and UI automation by a name: its caption, or its
// hint where it has none. Each window and dialog is built for real and shown, and every
// visible control in it is asked for its accessible name.
namespace {

QString AccessibleName(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

bool IsControl(const QWidget* w) {
    // The line edit inside a spin box or a combo box is part of that control.
    if (qobject_cast<const QLineEdit*>(w)) {
        return !qobject_cast<QAbstractSpinBox*>(w->parentWidget()) &&
               !qobject_cast<QComboBox*>(w->parentWidget());
    }
    // A grid's title row is checked title by title (ColumnHeaderOffenders).
    if (qobject_cast<const QHeaderView*>(w)) {
        return false;
    }
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QSlider*>(w) || qobject_cast<const QProgressBar*>(w);
}

QString Describe(QWidget* w) {
    QString where = w->window()->windowTitle();
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto* table = qobject_cast<TableWindow*>(p)) {
            where = table->windowTitle();
            break;
        }
    }
    QString what = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) {
        what += QLatin1Char(' ') + w->objectName();
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) {
        what += QStringLiteral(" \"") + b->text() + QLatin1Char('"');
    }
    if (!w->toolTip().isEmpty()) {
        what += QStringLiteral(" hint \"") + w->toolTip() + QLatin1Char('"');
    }
    return where + QStringLiteral(": ") + what;
}

// What a control shows as its value; Qt falls back on it for a combo box's name, and a
// value read out as the name tells the user nothing about what the control is for.
QString ShownValue(QWidget* w) {
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        return combo->currentText();
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
        return spin->text();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        return edit->text();
    }
    return QString();
}

// The visible controls under root (root included) that have no accessible name, or only
// the value they show; counts the controls looked at into *checked.
QStringList NamelessControls(QWidget* root, int* checked = nullptr) {
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    QStringList offenders;
    for (QWidget* w : widgets) {
        if (!w->isVisible() || !IsControl(w)) {
            continue;
        }
        if (checked) {
            ++*checked;
        }
        const QString name = AccessibleName(w).trimmed();
        auto* button = qobject_cast<QAbstractButton*>(w);
        const QString caption =
            button ? QString(button->text()).remove(QLatin1Char('&')).simplified() : QString();
        if (name.isEmpty()) {
            offenders << Describe(w);
        } else if (!caption.isEmpty() && name != caption) {
            // A button is read out under the caption the eye sees.
            offenders << Describe(w) + QStringLiteral(" named \"") + name + QLatin1Char('"');
        } else if (w->accessibleName().isEmpty() && name == ShownValue(w).trimmed()) {
            offenders << Describe(w) + QStringLiteral(" named only by its value \"") + name +
                             QLatin1Char('"');
        }
    }
    return offenders;
}

// The items of a popup menu without a name (separators are no items).
QStringList NamelessMenuItems(QMenu* menu, const QString& where) {
    QStringList offenders;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(menu);
    if (!iface) {
        return {where + QStringLiteral(": popup menu not accessible")};
    }
    const QList<QAction*> actions = menu->actions();
    if (iface->childCount() != actions.size()) {
        return {where + QStringLiteral(": popup menu items not all accessible")};
    }
    for (int i = 0; i < actions.size(); ++i) {
        if (actions[i]->isSeparator() || !actions[i]->isVisible()) {
            continue;
        }
        QAccessibleInterface* item = iface->child(i);
        if (!item || item->text(QAccessible::Name).trimmed().isEmpty()) {
            offenders << where + QStringLiteral(": popup item ") + QString::number(i) +
                             QStringLiteral(" \"") + actions[i]->text() + QLatin1Char('"');
        }
    }
    return offenders;
}

// The grid's column headers as screen readers see them must be its column titles.
QStringList ColumnHeaderOffenders(TableWindow* window) {
    QStringList offenders;
    QTableView* grid = window->Grid();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(grid);
    QAccessibleTableInterface* table = iface ? iface->tableInterface() : nullptr;
    const QString where = window->windowTitle() + QStringLiteral(": ");
    if (!table) {
        return {where + QStringLiteral("grid is no accessible table")};
    }
    QStringList headerNames;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (child && child->role() == QAccessible::ColumnHeader) {
            headerNames << child->text(QAccessible::Name);
        }
    }
    const int columns = window->Model()->columnCount();
    if (table->columnCount() != columns || headerNames.size() != columns) {
        offenders << where + QStringLiteral("%1 columns, %2 accessible, %3 headers")
                                 .arg(columns)
                                 .arg(table->columnCount())
                                 .arg(headerNames.size());
    }
    for (int c = 0; c < columns; ++c) {
        const QString title = window->Model()->headerData(c, Qt::Horizontal).toString();
        const QString description = table->columnDescription(c);
        const QString header = c < headerNames.size() ? headerNames[c] : QString();
        if (title.trimmed().isEmpty() || description != title || header != title) {
            offenders << where + QStringLiteral("column %1 \"%2\" described \"%3\", header \"%4\"")
                                     .arg(c)
                                     .arg(title, description, header);
        }
    }
    return offenders;
}

// Opens the cell editor of each editable column of the grid in turn and names the
// nameless controls it shows.
QStringList NamelessCellEditors(TableWindow* window, int* opened) {
    QStringList offenders;
    auto* grid = static_cast<TableGrid*>(window->Grid());
    TableModel* model = window->Model();
    if (model->rowCount() == 0) {
        return {window->windowTitle() + QStringLiteral(": no rows to edit")};
    }
    for (int c = 0; c < model->columnCount(); ++c) {
        const QModelIndex index = model->index(0, c);
        if (!(model->flags(index) & Qt::ItemIsEditable)) {
            continue;
        }
        grid->scrollTo(index);
        grid->setCurrentIndex(index);
        static_cast<QAbstractItemView*>(grid)->edit(index);
        if (!grid->Editing()) {
            continue;
        }
        ++*opened;
        for (const QString& offender : NamelessControls(grid->viewport())) {
            offenders << offender + QStringLiteral(" (editor of column \"") +
                             model->headerData(c, Qt::Horizontal).toString() +
                             QStringLiteral("\")");
        }
        grid->DiscardEditing();
    }
    return offenders;
}

void FailOn(const QStringList& offenders) {
    QVERIFY2(offenders.isEmpty(),
             qPrintable(QStringLiteral("controls without an accessible name:\n  ") +
                        offenders.join(QStringLiteral("\n  "))));
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

  private slots:
    // The main window with its settings bar and its four table windows: every control,
    // the grids' column titles, the popup menus and the cell editors.
    void mainWindow_data() {
        QTest::addColumn<bool>("hints");
        // Names never hang on the hints, which the user can switch off.
        QTest::newRow("hints on") << true;
        QTest::newRow("hints off") << false;
    }
    void mainWindow() {
        QFETCH(bool, hints);
        MainWindowRig rig;
        TFMain& w = *rig.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        rig.session().options.WyswietlajPodpowiedzi = hints ? 1 : 0;
        w.ApplyHints();
        QCOMPARE(w.HintsShown(), hints);
        // Every control shown, the get and send buttons too.
        rig.session().options.PokazWyPo = 1;
        w.ApplySendGetVisibility();
        const std::vector<TableWindow*> tables = w.TableWindows();
        QCOMPARE(tables.size(), size_t(4));
        // The find bars, shown only when asked for.
        for (TableWindow* table : tables) {
            table->ShowFindBar();
        }

        int checked = 0;
        QStringList offenders = NamelessControls(&w, &checked);
        // The toolbar, the settings bar and, in each table window, the filter radios, the
        // four transfer buttons and the grid.
        QVERIFY2(checked >= 10 + 4 * 6, qPrintable(QString::number(checked)));
        for (TableWindow* table : tables) {
            QVERIFY(table->isVisible());
            offenders += ColumnHeaderOffenders(table);
            QVERIFY(table->PopupMenu());
            offenders += NamelessMenuItems(table->PopupMenu(), table->windowTitle());
        }
        // The editors only exist while a cell is edited.
        int editors = 0;
        for (TableWindow* table : tables) {
            w.ShowTableWindow(table);
            offenders += NamelessCellEditors(table, &editors);
        }
        QVERIFY2(editors >= 3, qPrintable(QString::number(editors)));
        FailOn(offenders);
    }

    // Each dialog, shown as the program shows it (its controls are named when shown).
    void dialogs_data() {
        QTest::addColumn<QString>("dialog");
        for (const char* name : {"TFOpcje", "TFCheckPass", "TFPass", "TFZmiany", "TFOdczytZapis",
                                 "TFPrzedWyslaniem", "TFError", "TFOkienko", "TFAdresyEdit",
                                 "TFStrefyEdit", "TFMUWEdit", "ImportDialog", "TFSprawdzenie"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }
    void dialogs() {
        QFETCH(QString, dialog);
        MainWindowRig rig;
        TFMain& w = *rig.window;
        ShellCommands& commands = w.Commands();
        // The bulk edits work on selected rows.
        for (TableWindow* table : w.TableWindows()) {
            table->Grid()->selectRow(0);
        }
        std::unique_ptr<QDialog> d;
        if (dialog == "TFOpcje") {
            d = std::make_unique<TFOpcje>(rig.session().options, false, &w);
        } else if (dialog == "TFCheckPass") {
            d = std::make_unique<TFCheckPass>(commands.AccessPassword, &w);
        } else if (dialog == "TFPass") {
            d = std::make_unique<TFPass>(&w);
        } else if (dialog == "TFZmiany") {
            d = std::make_unique<TFZmiany>(commands.Caption(), &w);
        } else if (dialog == "TFOdczytZapis") {
            d = std::make_unique<TFOdczytZapis>(commands.Caption(), commands.ChooserOpenDialog(),
                                                &w);
        } else if (dialog == "TFPrzedWyslaniem") {
            d = std::make_unique<TFPrzedWyslaniem>(2, QStringLiteral("KVN80"), &w);
        } else if (dialog == "TFError") {
            d = std::make_unique<TFError>(2, QStringLiteral("KVN80"), &w);
        } else if (dialog == "TFOkienko") {
            // Built and shown without a run: nothing is opened or sent.
            d = std::make_unique<TFOkienko>(rig.session(), &w);
        } else if (dialog == "TFAdresyEdit") {
            d = std::make_unique<TFAdresyEdit>(*w.AddressWindow());
        } else if (dialog == "TFStrefyEdit") {
            d = std::make_unique<TFStrefyEdit>(*w.ZoneWindow());
        } else if (dialog == "ImportDialog") {
            d = std::make_unique<ImportDialog>(&w, rig.dir.path());
        } else if (dialog == "TFSprawdzenie") {
            d = std::make_unique<TFSprawdzenie>(CheckProject(rig.project()),
                                                QStringLiteral("KVN80"), &w);
        } else {
            d = std::make_unique<TFMUWEdit>(*w.DeviceWindow());
        }
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        int checked = 0;
        const QStringList offenders = NamelessControls(d.get(), &checked);
        d->hide();
        QVERIFY(checked > 0);
        FailOn(offenders);
    }

    // The findings of the plan's check, with a finding listed (the passwords' warnings of
    // a new project) and the status line's count that opens it.
    void findingsWindow() {
        MainWindowRig rig;
        TFMain& w = *rig.window;
        w.CheckStatusButton()->click();
        FindingsWindow* findings = w.Findings();
        QVERIFY(findings);
        QVERIFY(QTest::qWaitForWindowExposed(findings));
        QVERIFY(findings->List()->topLevelItemCount() > 0);
        int checked = 0;
        QStringList offenders = NamelessControls(findings, &checked);
        QVERIFY(checked >= 3);
        if (AccessibleName(w.CheckStatusButton()).isEmpty()) {
            offenders << QStringLiteral("the status line's count");
        }
        FailOn(offenders);
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
