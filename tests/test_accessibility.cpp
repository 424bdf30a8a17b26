#include "differenceswindow.h"
#include "fakeports.h"
#include "helpwindow.h"
#include "findingswindow.h"
#include "importdialog.h"
#include "modaltesting.h"
#include "portbox.h"
#include "projectfile.h"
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
#include "tfraport.h"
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
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

// Every control reaches screen readers and UI automation by a name: its caption, or its
// hint where it has none; every label and static text by the text it shows. Each window
// and dialog is built for real and shown, every visible control in it is asked for its
// accessible name, and its accessibility tree is walked as a screen reader walks it.
namespace {

using namespace ModalTesting;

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

// What a label shows, as a screen reader should read it: the text without the '&' of a
// shortcut letter, a rich text as its plain text.
QString ShownText(const QLabel* label) {
    QString text = label->text();
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    if (label->buddy()) {
        static const QRegularExpression amp(QStringLiteral("&(.)"));
        text.replace(amp, QStringLiteral("\\1"));
    }
    return text;
}

bool IsControlRole(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ProgressBar:
    case QAccessible::Table:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::PageTabList:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::MenuItem:
        return true;
    default:
        return false;
    }
}

// Walks the accessibility tree under root as a screen reader does: a label that reads out
// anything but its text (a name put in its place), and a control without a name, are
// offenders. Counts the labels read into *labels. Lists, tables and trees are not entered
// (their cells are checked by their titles elsewhere).
QStringList SilentNodes(QWidget* root, int* labels) {
    QStringList offenders;
    const QString where = root->windowTitle().isEmpty()
                              ? QString::fromLatin1(root->metaObject()->className())
                              : root->windowTitle();
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node,
                                                               int depth) {
        if (!node || !node->isValid() || depth > 50) {
            return;
        }
        auto* widget = qobject_cast<QWidget*>(node->object());
        if ((widget && !widget->isVisible()) || node->state().invisible) {
            return;
        }
        const QString name = node->text(QAccessible::Name);
        if (auto* label = qobject_cast<QLabel*>(node->object())) {
            const QString shown = ShownText(label);
            if (!shown.trimmed().isEmpty()) {
                ++*labels;
                if (name != shown) {
                    offenders << where + QStringLiteral(": label \"") + shown +
                                     QStringLiteral("\" read out as \"") + name + QLatin1Char('"');
                }
            }
        } else if (IsControlRole(node->role()) && name.trimmed().isEmpty() &&
                   !(node->role() == QAccessible::MenuItem && node->state().disabled)) {
            offenders << where + QStringLiteral(": nameless ") +
                             QString::fromLatin1(node->object()
                                                     ? node->object()->metaObject()->className()
                                                     : "item") +
                             QStringLiteral(" (role %1)").arg(int(node->role()));
        }
        const QAccessible::Role role = node->role();
        if (role == QAccessible::Table || role == QAccessible::List || role == QAccessible::Tree ||
            role == QAccessible::ComboBox) {
            return;
        }
        for (int i = 0; i < node->childCount(); ++i) {
            walk(node->child(i), depth + 1);
        }
    };
    walk(QAccessible::queryAccessibleInterface(root), 0);
    return offenders;
}

// Both checks on a shown window; fails when it has no label or control at all.
QStringList Offenders(QWidget* window) {
    int checked = 0;
    int labels = 0;
    QStringList offenders = NamelessControls(window, &checked);
    offenders += SilentNodes(window, &labels);
    if (checked + labels == 0) {
        offenders << window->windowTitle() + QStringLiteral(": nothing to read");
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
        int labels = 0;
        offenders += SilentNodes(&w, &labels);
        QVERIFY(labels > 0);
        FailOn(offenders);
    }

    void cleanup() { Finish(); }

    // Each window and dialog of the program, shown as the program shows it (its controls
    // are named when shown), with every message it can carry.
    void dialogs_data() {
        QTest::addColumn<QString>("dialog");
        for (const char* name : {"TFOpcje",
                                 "TFOpcje after a search",
                                 "TFCheckPass",
                                 "TFPass",
                                 "TFZmiany",
                                 "TFOdczytZapis",
                                 "TFPrzedWyslaniem 1",
                                 "TFPrzedWyslaniem 2",
                                 "TFPrzedWyslaniem 3",
                                 "TFError 1",
                                 "TFError 2",
                                 "TFError 3",
                                 "TFError 4",
                                 "TFOkienko",
                                 "TFAdresyEdit",
                                 "TFStrefyEdit",
                                 "TFMUWEdit",
                                 "ImportDialog",
                                 "TFRaport",
                                 "HelpWindow",
                                 "DifferencesWindow",
                                 "TFSprawdzenie"}) {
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
        // A machine whose adapter a braille service holds: the port box explains it.
        FakePorts ports;
        ports.Usb("/dev/ttyUSB0", "", "USB Serial", "", "1a86", "7523");
        ports.Stable("/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0", "/dev/ttyUSB0");
        ports.processes << ProcessInfo{812, "brltty", {"/dev/ttyUSB0"}};
        const int kind = dialog.section(QLatin1Char(' '), 1, 1).toInt();
        std::unique_ptr<QWidget> d;
        if (dialog.startsWith("TFOpcje")) {
            rig.session().options.Port = QStringLiteral("/dev/ttyUSB0");
            d = std::make_unique<TFOpcje>(rig.session().options, false, ports, &w);
        } else if (dialog == "TFCheckPass") {
            d = std::make_unique<TFCheckPass>(commands.AccessPassword, &w);
        } else if (dialog == "TFPass") {
            d = std::make_unique<TFPass>(&w);
        } else if (dialog == "TFZmiany") {
            d = std::make_unique<TFZmiany>(commands.Caption(), &w);
        } else if (dialog == "TFOdczytZapis") {
            d = std::make_unique<TFOdczytZapis>(commands.Caption(), commands.ChooserOpenDialog(),
                                                &w);
        } else if (dialog.startsWith("TFPrzedWyslaniem")) {
            d = std::make_unique<TFPrzedWyslaniem>(kind, QStringLiteral("KVN80"), &w);
        } else if (dialog.startsWith("TFError")) {
            // With what the core says below the message: the port, the reason, the fix.
            d = std::make_unique<TFError>(
                kind, QStringLiteral("KVN80"), &w,
                QStringLiteral("Port: /dev/ttyUSB0\nPrzyczyna: Brak uprawnień\nNa Linuksie: "
                               "użytkownik musi należeć do grupy „dialout”"));
        } else if (dialog == "TFOkienko") {
            // Built and shown without a run: nothing is opened or sent.
            d = std::make_unique<TFOkienko>(rig.session(), &w);
        } else if (dialog == "TFAdresyEdit") {
            d = std::make_unique<TFAdresyEdit>(*w.AddressWindow());
        } else if (dialog == "TFStrefyEdit") {
            d = std::make_unique<TFStrefyEdit>(*w.ZoneWindow());
        } else if (dialog == "ImportDialog") {
            d = std::make_unique<ImportDialog>(&w, rig.dir.path());
        } else if (dialog == "TFRaport") {
            d = std::make_unique<TFRaport>(ReportChoice{"Biurowiec", "Jan Kowalski", false}, &w);
        } else if (dialog == "HelpWindow") {
            d = std::make_unique<HelpWindow>(&w);
        } else if (dialog == "DifferencesWindow") {
            const QString other = rig.dir.filePath(QStringLiteral("inny.prc"));
            Session changed;
            changed.project.globals.TAR = QTime(0, 5, 0);
            changed.project.ProjectFileName = other;
            QVERIFY(SaveProject(changed.project).ok);
            QVERIFY(w.Comparisons().CompareWithFile(other));
            DifferencesWindow* window = w.Comparisons().Window();
            QVERIFY(window && window->isVisible());
            FailOn(Offenders(window));
            return;
        } else if (dialog == "TFSprawdzenie") {
            d = std::make_unique<TFSprawdzenie>(CheckProject(rig.project()),
                                                QStringLiteral("KVN80"), &w);
        } else {
            d = std::make_unique<TFMUWEdit>(*w.DeviceWindow());
        }
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        if (dialog == "TFOpcje after a search") {
            // No port free to ask: the search ends at once, with its report shown.
            auto* options = static_cast<TFOpcje*>(d.get());
            Click(options->Ports->Detect);
            QTRY_VERIFY(options->Ports->ProbeReport->isVisible() && !options->Ports->Searching());
        }
        const QStringList offenders = Offenders(d.get());
        d->hide();
        FailOn(offenders);
    }

    // The windows the program opens from Qt's own: its plain message box, the file
    // dialogs and the report's print preview.
    void modalWindows_data() {
        QTest::addColumn<QString>("window");
        for (const char* name : {"message", "about", "open", "report preview"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }
    void modalWindows() {
        QFETCH(QString, window);
        MainWindowRig rig;
        TFMain& w = *rig.window;
        QStringList offenders;
        bool seen = false;
        auto walk = [&](QWidget* shown) {
            seen = QTest::qWaitForWindowExposed(shown);
            offenders = Offenders(shown);
        };
        if (window == "message") {
            WhenModal<QMessageBox>([&](QMessageBox* box) {
                walk(box);
                box->done(0);
            });
            DialogStyle::ShowMessage(&w, QStringLiteral("Nie zaznaczono wierszy."));
        } else if (window == "about") {
            WhenModal<QMessageBox>([&](QMessageBox* box) {
                walk(box);
                box->done(0);
            });
            w.Action(MainCommand::About)->trigger();
        } else if (window == "open") {
            WhenModal<QFileDialog>([&](QFileDialog* dialog) {
                walk(dialog);
                dialog->reject();
            });
            w.Commands().OpenDialog().exec();
        } else {
            WhenModal<TFRaport>([](TFRaport* dialog) { Click(dialog, QStringLiteral("Podgląd")); });
            WhenModal<QPrintPreviewDialog>(
                [&](QPrintPreviewDialog* preview) {
                    walk(preview);
                    preview->reject();
                },
                {}, 30000);
            w.Action(MainCommand::Report)->trigger();
        }
        Finish();
        QVERIFY(seen);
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
