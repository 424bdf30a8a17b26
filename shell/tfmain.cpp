/*
 * Main window of the KVN80 configurator. BuildActions makes one QAction per MainCommand from a
 * static design table, and the menu bar, the toolbar buttons, the settings bar's requests and the
 * window shortcuts all run those same actions. Every command that replaces, saves, sends or
 * compares the project first calls CommitPendingEdits, so text half typed into the settings bar or
 * a table cell becomes a project change. File work, options, recovery and the start-up questions
 * go through commands_, comparisons through comparisons_, and transfers through
 * RunTransferCommand, with the outcome reported in the status line. FirstShow must run before the
 * window is used, because it loads the options, runs the password check and chooses the project,
 * and only then starts the recovery timer. The four table windows live in the MDI area for the
 * whole run; the event filter turns their close into a minimise.
 */
#include "tfmain.h"

#include "dialogstyle.h"
#include "findingcolours.h"
#include "findingswindow.h"
#include "globaledits.h"
#include "helpwindow.h"
#include "history.h"
#include "immediatehints.h"
#include "importdialog.h"
#include "limitpicker.h"
#include "model.h"
#include "passwordedit.h"
#include "propagation.h"
#include "settingsbar.h"
#include "sheetfiles.h"
#include "tableexport.h"
#include "tablelayout.h"
#include "tfcp.h"
#include "tfmuw.h"
#include "tfokienko.h"
#include "tfsprawdzenie.h"
#include "tfstrefy.h"
#include "tftabela.h"
#include "transfercommand.h"
#include "transferengine.h"
#include "transferreport.h"
#include "windowplacement.h"
#include "windowtitle.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using namespace TransferModes;

// The toolbar row; its button panel is 13 pixels narrower than the row, after the grip.
class ToolBarRow : public QWidget {
  public:
    explicit ToolBarRow(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("ControlBar1"));
        // The panel the toolbar's buttons are laid into; BuildToolBar gives it its layout, and
        // resizeEvent is the only place that sets its geometry.
        buttons = new QWidget(this);
        buttons->setObjectName(QStringLiteral("ToolBarButtons"));
    }
    // Child of the row, so the row owns it and deletes it.
    QWidget* buttons;

  protected:
    void resizeEvent(QResizeEvent*) override {
        // The left 11 pixels keep the grip that paintEvent draws, and the panel stops 2 pixels
        // short of the right edge. For a row 600 pixels wide the panel starts at x 11 and is 587
        // pixels wide.
        buttons->setGeometry(11, 0, width() - 13, height());
    }
    // Draws the grip as two raised ridges at x 3 and x 6. Each ridge is a light line with a dark
    // line one pixel to its right, running from y 4 to height minus 5.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        for (int x : {3, 6}) {
            painter.setPen(palette().color(QPalette::Light));
            painter.drawLine(x, 4, x, height() - 5);
            painter.setPen(palette().color(QPalette::Dark));
            painter.drawLine(x + 1, 4, x + 1, height() - 5);
        }
    }
};

// The commands, in the toolbar's order; the toolbar shows the first ten, with a separator
// before "Pobierz wszystko" and before "Adresy", icons on the first six.
struct CommandDesign {
    // Index into actions_ after a cast to size_t, so no two designs may name the same command.
    MainCommand command;
    // UTF-8 menu text; the & marks the mnemonic letter.
    const char* caption;
    // Used as the status tip; the tooltip adds the shortcut's native text when there is one.
    const char* hint;
    QStyle::StandardPixmap icon; // SP_CustomBase: none
    // An empty sequence means no shortcut, and then the action is not added to the window.
    QKeySequence shortcut;
    // The member slot connected to the action's triggered signal. Every design that leaves it null
    // is connected later in BuildActions instead: the transfers, the table windows, quit, area
    // focus, help and about.
    void (TFMain::*handler)();
};

QFrame* GroupSeparator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    line->setFixedWidth(8);
    return line;
}

} // namespace

// commands_ and comparisons_ are built from session_ in the initializer list, so session_ has to
// exist before them.
TFMain::TFMain(AppPaths paths, QWidget* parent)
    : QMainWindow(parent), commands_(session_, this, std::move(paths)),
      comparisons_(commands_, this) {
    // The session's ui pointer names this window while it lives; the destructor sets it back to
    // null before the children go.
    session_.ui = this;
    UpdateTitle();
    // Actions come first: the menu bar, the check button's tooltip and the toolbar all fetch them
    // from actions_ through Action().
    BuildActions();
    BuildMenuBar();
    // The status line: what each transfer did, the rule of a name being edited.
    statusBar()->setSizeGripEnabled(false);
    // The count of the plan's findings, kept by the check after every change.
    checkStatus_ = new QToolButton(this);
    checkStatus_->setObjectName(QStringLiteral("CheckStatus"));
    checkStatus_->setAutoRaise(true);
    checkStatus_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // As high as a line of the status line's text: the count makes the window no taller.
    checkStatus_->setMaximumHeight(checkStatus_->fontMetrics().height() + 2);
    // The tooltip is copied from the CheckProject action, so it already names the F7 key.
    checkStatus_->setToolTip(Action(MainCommand::CheckProject)->toolTip());
    statusBar()->addPermanentWidget(checkStatus_);
    // A click opens the findings window just as F7 does, committing pending edits first.
    connect(checkStatus_, &QToolButton::clicked, this, &TFMain::CheckProject);
    // The live check emits Updated after every change; this keeps the count on the button current.
    connect(&session_.planCheck, &LivePlanCheck::Updated, this, &TFMain::UpdateCheckStatus);

    // Placed after the menu bar and the status bar exist, because both sizes add their heights to
    // the designed client size.
    setMinimumSize(LeastSize());
    resize(DesignedSize());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // A colour display means a screen depth above 8 bits per pixel. Without a primary screen
        // the flag keeps the session's own value and the window is not centred.
        session_.ColourDisplay = screen->depth() > 8;
        // Centred until the settings file places it.
        move(screen->availableGeometry().center() - rect().center());
    }

    // Created before BuildToolBar, which registers every toolbar button with it.
    hints_ = new ImmediateHints(this);
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    toolBar_ = new ToolBarRow(central);
    toolBar_->setFixedHeight(kToolBarHeight);
    settingsBar_ = new SettingsBar(central);
    mdiArea_ = new QMdiArea(central);
    mdiArea_->setAccessibleName(QStringLiteral("Tabele"));
    column->addWidget(toolBar_);
    column->addWidget(settingsBar_);
    // Stretch factor 1: the table area takes all the height the fixed toolbar and the settings bar
    // leave over.
    column->addWidget(mdiArea_, 1);
    setCentralWidget(central);
    // Needs both toolBar_ and hints_, so it runs only after both have been built.
    BuildToolBar();
    // Only the controls the settings bar lists as hinted are watched, not all of its children.
    for (QWidget* control : settingsBar_->HintedWidgets()) {
        hints_->Watch(control);
    }
    // Installs the event filter on every child the settings bar has at this moment; a widget added
    // to the bar later is not filtered.
    ConnectSettingsBar();

    // The core marks the project changed in many places without telling anyone: the
    // title looks at the flag and the file name a few times a second.
    auto* titleTimer = new QTimer(this);
    titleTimer->setInterval(kTitleIntervalMs);
    connect(titleTimer, &QTimer::timeout, this, &TFMain::UpdateTitle);
    // Started at once, unlike the recovery timer, which RunStartup starts and the constructor only
    // prepares.
    titleTimer->start();

    // The recovery copy of unsaved changes, from the end of the start-up on.
    recoveryTimer_ = new QTimer(this);
    // Not started here: a recovery copy must not be written before RunStartup has offered the old
    // one and chosen the project.
    recoveryTimer_->setInterval(kRecoveryIntervalMs);
    connect(recoveryTimer_, &QTimer::timeout, this, [this] {
        // An empty string means the copy was written, or that there was nothing to write.
        const QString problem = commands_.KeepRecoveryCopy();
        // A problem is shown only when it first appears or changes, so a repeated failure does not
        // cover newer status messages on every tick.
        if (!problem.isEmpty() && problem != recoveryProblem_) {
            statusBar()->showMessage(problem);
        } else if (problem.isEmpty() && !recoveryProblem_.isEmpty() &&
                   statusBar()->currentMessage() == recoveryProblem_) {
            statusBar()->clearMessage(); // copies are written again
        }
        // The last problem seen, compared on the next tick; an empty value means the copies are
        // being written.
        recoveryProblem_ = problem;
        // A note from the recovery code is shown whenever one is waiting, and TakeRecoveryNote
        // hands each note out once.
        if (const QString note = commands_.TakeRecoveryNote(); !note.isEmpty()) {
            statusBar()->showMessage(note);
        }
    });

    // Where the focus was in each part, for F6 and Shift+F6 to come back to.
    focusTracking_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            // A null widget, or one outside the three parts (a dialog, the menu bar, the status
            // line), gives no area and leaves the record unchanged.
            if (const std::optional<Area> area = AreaOf(now)) {
                // One remembered widget per area. FocusArea checks that it is still usable and
                // still inside that area before focusing it.
                areaFocus_[size_t(*area)] = now;
            }
        });
    // Shows the current count before the first Updated signal arrives.
    UpdateCheckStatus();

    // Not started here; SetClockRunning starts or stops it from the CzasKomp option.
    clockTimer_ = new QTimer(this);
    clockTimer_->setInterval(kClockIntervalMs);
    connect(clockTimer_, &QTimer::timeout, this, &TFMain::ShowClockTime);

    // Fills the settings bar from the project globals the session starts with.
    RefreshSettingsControls();
}

TFMain::~TFMain() {
    // Children going away move the focus; the parts it is tracked in are gone by then.
    disconnect(focusTracking_);
    // From here on the session has no window to reach.
    session_.ui = nullptr;
    // The table windows unregister from the project while the session still exists.
    delete mdiArea_;
    mdiArea_ = nullptr;
}

void TFMain::BuildActions() {
    // Static, so the table is built once; its row order is the order in which the actions are
    // created.
    static const CommandDesign designs[] = {
        {MainCommand::NewProject, "&Nowy", "Nowy projekt", QStyle::SP_FileIcon, QKeySequence::New,
         &TFMain::NewProject},
        {MainCommand::OpenProject, "&Otwórz", "Otwórz projekt", QStyle::SP_DialogOpenButton,
         QKeySequence::Open, &TFMain::OpenProject},
        {MainCommand::SaveProject, "&Zapisz", "Zapisz projekt w jego pliku",
         QStyle::SP_DialogSaveButton, QKeySequence::Save, &TFMain::SaveProject},
        // The toolbar's "Zapisz": always with the save dialog.
        {MainCommand::SaveProjectAs, "Zapisz &jako...", "Zapisz projekt",
         QStyle::SP_DialogSaveButton, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
         &TFMain::SaveProjectAs},
        {MainCommand::Options,
         "O&pcje",
         "Ustawinia programu",
         QStyle::SP_FileDialogDetailedView,
         {},
         &TFMain::RunOptions},
        {MainCommand::GetAll,
         "&Pobierz wszystko",
         "Pobierz wszystkie dane z centrali",
         QStyle::SP_ArrowDown,
         {},
         nullptr},
        {MainCommand::SendAll,
         "&Wyślij wszystko",
         "Wyślij wszystkie dane do centrali",
         QStyle::SP_ArrowUp,
         {},
         nullptr},
        {MainCommand::ShowAddresses, "&Adresy", "Tabela adresów", QStyle::SP_CustomBase,
         QKeySequence(Qt::CTRL | Qt::Key_1), nullptr},
        {MainCommand::ShowZones, "&Strefy", "Tabela stref", QStyle::SP_CustomBase,
         QKeySequence(Qt::CTRL | Qt::Key_2), nullptr},
        {MainCommand::ShowDevices, "&MUW", "Tabela urządzeń wykonawczych", QStyle::SP_CustomBase,
         QKeySequence(Qt::CTRL | Qt::Key_3), nullptr},
        {MainCommand::ShowSubPanels, "C&P", "Tabela central podrzędnych", QStyle::SP_CustomBase,
         QKeySequence(Qt::CTRL | Qt::Key_4), nullptr},
        {MainCommand::GetClock,
         "Pobierz &datę i czas",
         "Pobierz datę i czas z centrali",
         QStyle::SP_CustomBase,
         {},
         nullptr},
        {MainCommand::SendClock,
         "Wyślij datę i &czas",
         "Wyślij datę i czas do centrali",
         QStyle::SP_CustomBase,
         {},
         nullptr},
        {MainCommand::SendPasswords,
         "Wyślij &hasła",
         "Wyślij hasła do centrali",
         QStyle::SP_CustomBase,
         {},
         nullptr},
        {MainCommand::GetLimits,
         "Pobierz &limity czasu",
         "Pobierz limity czasu z centrali",
         QStyle::SP_CustomBase,
         {},
         nullptr},
        {MainCommand::SendLimits,
         "Wyślij li&mity czasu",
         "Wyślij limity czasu do centrali",
         QStyle::SP_CustomBase,
         {},
         nullptr},
        {MainCommand::GetStaffSettings,
         "Pobierz &ustawienia obecności personelu",
         "Pobierz ustawienia obecności personelu z centrali",
         QStyle::SP_CustomBase,
         {},
         nullptr},
        {MainCommand::SendStaffSettings,
         "Wyślij ustawienia &obecności personelu",
         "Wyślij ustawienia obecności personelu do centrali",
         QStyle::SP_CustomBase,
         {},
         nullptr},
        {MainCommand::Quit, "Za&kończ", "Zakończ program", QStyle::SP_CustomBase,
         QKeySequence(Qt::CTRL | Qt::Key_Q), nullptr},
        {MainCommand::TileWindows,
         "Sąsia&dująco",
         "Ułóż okna tabel obok siebie",
         QStyle::SP_CustomBase,
         {},
         &TFMain::TileTableWindows},
        {MainCommand::CascadeWindows,
         "&Kaskadowo",
         "Ułóż okna tabel jedno na drugim",
         QStyle::SP_CustomBase,
         {},
         &TFMain::CascadeTableWindows},
        {MainCommand::KeyboardHelp,
         "&Skróty klawiszowe",
         "Klawisze programu",
         QStyle::SP_CustomBase,
         {},
         nullptr},
        {MainCommand::Help, "&Pomoc", "Pomoc programu", QStyle::SP_CustomBase,
         QKeySequence(Qt::Key_F1), nullptr},
        {MainCommand::About, "&O programie", "O programie", QStyle::SP_CustomBase, {}, nullptr},
        {MainCommand::ImportTables, "&Import", "Import tabel z arkusza (pliki CSV)",
         QStyle::SP_CustomBase, QKeySequence::UnknownKey, &TFMain::ImportCommand},
        {MainCommand::ExportTables, "&Eksport", "Eksport tabel do arkusza (.xlsx albo .csv)",
         QStyle::SP_CustomBase, QKeySequence::UnknownKey, &TFMain::ExportCommand},
        {MainCommand::Undo, "&Cofnij", "Cofnij ostatnią zmianę", QStyle::SP_CustomBase,
         QKeySequence::Undo, &TFMain::UndoStepBack},
        {MainCommand::Redo, "&Ponów", "Ponów cofniętą zmianę", QStyle::SP_CustomBase,
         QKeySequence::Redo, &TFMain::RedoStep},
        {MainCommand::Find, "&Znajdź", "Znajdź wiersz w tabeli", QStyle::SP_CustomBase,
         QKeySequence::Find, &TFMain::FindInTable},
        {MainCommand::CompareWithPanel, "Po&równaj z centralą",
         "Pobierz wszystko z centrali do kopii i pokaż różnice z projektem", QStyle::SP_CustomBase,
         QKeySequence::UnknownKey, &TFMain::CompareWithPanel},
        {MainCommand::CompareWithFile, "Porównaj z p&likiem",
         "Pokaż różnice z innym plikiem projektu", QStyle::SP_CustomBase, QKeySequence::UnknownKey,
         &TFMain::CompareWithFile},
        {MainCommand::Report, "&Raport", "Podgląd i wydruk raportu uruchomienia",
         QStyle::SP_CustomBase, QKeySequence::Print, &TFMain::Report},
        {MainCommand::NextArea, "&Następny obszar",
         "Przejdź do następnej części okna: przyciski, ustawienia centrali, tabele",
         QStyle::SP_CustomBase, QKeySequence(Qt::Key_F6), nullptr},
        {MainCommand::PreviousArea, "P&oprzedni obszar",
         "Przejdź do poprzedniej części okna: tabele, ustawienia centrali, przyciski",
         QStyle::SP_CustomBase, QKeySequence(Qt::SHIFT | Qt::Key_F6), nullptr},
        {MainCommand::CheckProject, "&Sprawdź projekt",
         "Błędy, ostrzeżenia i uwagi sprawdzenia projektu", QStyle::SP_CustomBase,
         QKeySequence(Qt::Key_F7), &TFMain::CheckProject},
    };
    // The table must have exactly kMainCommandCount rows, so a command added to the count without
    // a row, or a row too many, stops the build.
    static_assert(std::size(designs) == kMainCommandCount);
    // The commands that run a transfer.
    const std::pair<MainCommand, int> transfers[] = {
        {MainCommand::GetAll, GetAll},
        {MainCommand::SendAll, SendAll},
        {MainCommand::GetClock, GetClock},
        {MainCommand::SendClock, SendClock},
        {MainCommand::SendPasswords, SendPasswords},
        {MainCommand::GetLimits, GetLimits},
        {MainCommand::SendLimits, SendLimits},
        {MainCommand::GetStaffSettings, GetStaffSettings},
        {MainCommand::SendStaffSettings, SendStaffSettings},
    };
    for (const CommandDesign& design : designs) {
        // Parented to the window, which owns every action and deletes them with itself.
        auto* action = new QAction(QString::fromUtf8(design.caption), this);
        // The hint names the shortcut, on the toolbar too.
        const QString hint = QString::fromUtf8(design.hint);
        // For example "Cofnij ostatnią zmianę (Ctrl+Z)" on most desktops; designs with no shortcut
        // keep the bare hint.
        action->setToolTip(design.shortcut.isEmpty()
                               ? hint
                               : QStringLiteral("%1 (%2)").arg(
                                     hint, design.shortcut.toString(QKeySequence::NativeText)));
        action->setStatusTip(hint);
        // SP_CustomBase marks "no icon"; BuildToolBar then shows such an action's button as text
        // only.
        if (design.icon != QStyle::SP_CustomBase) {
            action->setIcon(style()->standardIcon(design.icon));
        }
        if (!design.shortcut.isEmpty()) {
            // From anywhere in the main window: the toolbar's buttons do not take the focus
            // from a cell being edited.
            action->setShortcut(design.shortcut);
            // WindowShortcut makes the key work while any child of the main window has the focus,
            // including a cell being edited.
            action->setShortcutContext(Qt::WindowShortcut);
            // A shortcut fires only for an action added to a visible widget; the main window is
            // that widget, even for actions that no menu shows.
            addAction(action);
        }
        if (design.handler) {
            // A pointer-to-member slot, called with no arguments on this window.
            connect(action, &QAction::triggered, this, design.handler);
        }
        // Every command gets its action here; Action() and ToolBarButton() rely on this slot
        // index.
        actions_[size_t(design.command)] = action;
    }
    // Ctrl+Y as well as the desktop's own redo key (Ctrl+Shift+Z).
    Action(MainCommand::Redo)
        ->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // Undo and Redo stay greyed out and keep their texts in step with the history after every
    // step.
    connect(&session_.project.history, &History::Changed, this, &TFMain::UpdateUndoActions);
    UpdateUndoActions();
    // Each transfer action runs PanelCommand with its TransferModes value; the lambda copies the
    // mode, so the local array can go out of scope.
    for (const auto& [command, mode] : transfers) {
        connect(Action(command), &QAction::triggered, this, [this, m = mode] { PanelCommand(m); });
    }
    // Reachable by key until a menu shows them.
    const std::pair<MainCommand, QKeySequence> keys[] = {
        {MainCommand::CompareWithPanel, QKeySequence(Qt::Key_F9)},
        {MainCommand::CompareWithFile, QKeySequence(Qt::SHIFT | Qt::Key_F9)},
    };
    // F9 and Shift+F9 replace the designs' UnknownKey and are added to the window so they fire
    // from anywhere in it.
    for (const auto& [command, key] : keys) {
        Action(command)->setShortcut(key);
        Action(command)->setShortcutContext(Qt::WindowShortcut);
        addAction(Action(command));
    }
    // After a comparison changes the project the settings bar is filled again, and the comparisons
    // write their notes to the status line.
    comparisons_.projectChanged = [this] { RefreshSettingsControls(); };
    comparisons_.showStatus = [this](const QString& text) { statusBar()->showMessage(text); };
    connect(Action(MainCommand::ShowAddresses), &QAction::triggered, this,
            [this] { ShowTableWindow(addressWindow_); });
    connect(Action(MainCommand::ShowZones), &QAction::triggered, this,
            [this] { ShowTableWindow(zoneWindow_); });
    connect(Action(MainCommand::ShowDevices), &QAction::triggered, this,
            [this] { ShowTableWindow(deviceWindow_); });
    connect(Action(MainCommand::ShowSubPanels), &QAction::triggered, this,
            [this] { ShowTableWindow(subPanelWindow_); });
    // Quit closes the window, so closeEvent still commits edits, writes the options and asks about
    // unsaved changes.
    connect(Action(MainCommand::Quit), &QAction::triggered, this, &QWidget::close);
    // Steps through the three parts forwards (+1) or backwards (-1), wrapping at either end.
    connect(Action(MainCommand::NextArea), &QAction::triggered, this, [this] { FocusNextArea(1); });
    connect(Action(MainCommand::PreviousArea), &QAction::triggered, this,
            [this] { FocusNextArea(-1); });
    // The toolbar shows "Zapisz jako" as the "Zapisz" it has always been.
    Action(MainCommand::SaveProjectAs)->setIconText(QStringLiteral("Zapisz"));
    // HelpWindow::kKeys is the anchor of the keyboard page; plain Help opens at an empty anchor.
    connect(Action(MainCommand::KeyboardHelp), &QAction::triggered, this,
            [this] { ShowHelp(QString::fromLatin1(HelpWindow::kKeys)); });
    connect(Action(MainCommand::Help), &QAction::triggered, this, [this] { ShowHelp({}); });
    connect(Action(MainCommand::About), &QAction::triggered, this, &TFMain::ShowAbout);
}

void TFMain::BuildMenuBar() {
    // Every item is one of the commands the toolbar, the settings bar and the shortcuts
    // run; a menu only shows them.
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&Plik"));
    file->addAction(Action(MainCommand::NewProject));
    file->addAction(Action(MainCommand::OpenProject));
    file->addAction(Action(MainCommand::SaveProject));
    file->addAction(Action(MainCommand::SaveProjectAs));
    file->addSeparator();
    file->addAction(Action(MainCommand::Options));
    file->addSeparator();
    file->addAction(Action(MainCommand::ImportTables));
    file->addAction(Action(MainCommand::ExportTables));
    file->addSeparator();
    file->addAction(Action(MainCommand::CompareWithFile));
    file->addAction(Action(MainCommand::Report));
    file->addSeparator();
    file->addAction(Action(MainCommand::Quit));

    QMenu* edit = bar->addMenu(QStringLiteral("&Edycja"));
    edit->addAction(Action(MainCommand::Undo));
    edit->addAction(Action(MainCommand::Redo));
    edit->addSeparator();
    edit->addAction(Action(MainCommand::Find));

    QMenu* panel = bar->addMenu(QStringLiteral("&Centrala"));
    panel->addAction(Action(MainCommand::GetAll));
    panel->addAction(Action(MainCommand::SendAll));
    // Comparing with the panel belongs to the panel menu; comparing with a file is in the file
    // menu.
    panel->addAction(Action(MainCommand::CompareWithPanel));
    panel->addAction(Action(MainCommand::CheckProject));
    panel->addSeparator();
    for (MainCommand command :
         {MainCommand::GetClock, MainCommand::SendClock, MainCommand::SendPasswords,
          MainCommand::GetLimits, MainCommand::SendLimits, MainCommand::GetStaffSettings,
          MainCommand::SendStaffSettings}) {
        panel->addAction(Action(command));
    }

    QMenu* windows = bar->addMenu(QStringLiteral("&Okno"));
    for (MainCommand command : {MainCommand::ShowAddresses, MainCommand::ShowZones,
                                MainCommand::ShowDevices, MainCommand::ShowSubPanels}) {
        windows->addAction(Action(command));
    }
    windows->addSeparator();
    windows->addAction(Action(MainCommand::TileWindows));
    windows->addAction(Action(MainCommand::CascadeWindows));
    windows->addSeparator();
    windows->addAction(Action(MainCommand::NextArea));
    windows->addAction(Action(MainCommand::PreviousArea));

    // The button that shows the menus a narrow window has no room for.
    if (auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"))) {
        // Qt's menu bar creates this overflow button under that object name. When it is not found,
        // nothing is named.
        more->setAccessibleName(QStringLiteral("Więcej menu"));
    }
    QMenu* help = bar->addMenu(QStringLiteral("Po&moc"));
    help->addAction(Action(MainCommand::KeyboardHelp));
    help->addAction(Action(MainCommand::Help));
    help->addSeparator();
    help->addAction(Action(MainCommand::About));
}

// The designed client size plus the heights of the menu bar and the status line: with a 22-pixel
// menu bar and a 20-pixel status line the height grows by 42.
QSize TFMain::DesignedSize() const {
    return kDesignedSize +
           QSize(0, menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
}

// Works the same way as DesignedSize, from the least client size.
QSize TFMain::LeastSize() const {
    return kMinimumSize +
           QSize(0, menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
}

// The help window is made on first use, parented to the main window, and reused afterwards.
void TFMain::ShowHelp(const QString& anchor) {
    if (!helpWindow_) {
        helpWindow_ = new HelpWindow(this);
    }
    helpWindow_->ShowAt(anchor);
}

// Modal; exec returns only after OK, and the box goes away at the end of the method.
void TFMain::ShowAbout() {
    QMessageBox box(QMessageBox::NoIcon, ProgramCaption(),
                    QStringLiteral("KVN80 v 4\n\nKonfigurator centrali sygnalizacji pożarowej "
                                   "KVN80: projekt, wysyłanie do centrali i odczyt z niej.\n"
                                   "Pomoc: F1."),
                    QMessageBox::Ok, this);
    box.exec();
}

void TFMain::BuildToolBar() {
    // The cast holds because toolBar_ is always the ToolBarRow the constructor made; the layout
    // goes on the inner panel, not on the row with the grip.
    auto* row = new QHBoxLayout(static_cast<ToolBarRow*>(toolBar_)->buttons);
    row->setContentsMargins(0, 1, 0, 1);
    row->setSpacing(1);
    // SaveProjectAs stands in for the save button; its icon text, set in BuildActions, still reads
    // "Zapisz".
    const MainCommand shown[] = {
        MainCommand::NewProject,    MainCommand::OpenProject, MainCommand::SaveProjectAs,
        MainCommand::Options,       MainCommand::GetAll,      MainCommand::SendAll,
        MainCommand::ShowAddresses, MainCommand::ShowZones,   MainCommand::ShowDevices,
        MainCommand::ShowSubPanels,
    };
    for (MainCommand command : shown) {
        // Separators split the buttons into three groups: project, whole transfers and the table
        // windows.
        if (command == MainCommand::GetAll || command == MainCommand::ShowAddresses) {
            row->addWidget(GroupSeparator(toolBar_));
        }
        QAction* action = Action(command);
        auto* button = new QToolButton(toolBar_);
        // The button shares the action's text, icon, tooltip and enabled state, and clicking it
        // triggers the action.
        button->setDefaultAction(action);
        // iconText is the text Qt derives from the caption without the & mark, unless set; for
        // SaveProjectAs it is "Zapisz".
        button->setAccessibleName(action->iconText());
        button->setAccessibleDescription(action->toolTip());
        // Of the buttons shown, the first six have icons; the four table buttons show text only.
        button->setToolButtonStyle(action->icon().isNull() ? Qt::ToolButtonTextOnly
                                                           : Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setIconSize(QSize(16, 16));
        row->addWidget(button);
        hints_->Watch(button);
        // Only the ten commands shown here get a button; the other commands' slots are never set
        // in this method.
        toolBarButtons_[size_t(command)] = button;
    }
    // The stretch keeps the buttons packed on the left when the window is wide.
    row->addStretch(1);
}

// Looks up the slot filled by BuildToolBar; a command that has no button there gets whatever the
// slot already holds.
QToolButton* TFMain::ToolBarButton(MainCommand command) const {
    return toolBarButtons_[size_t(command)];
}

void TFMain::NewProject() {
    // Half-typed text is stored first, so the save question inside NewCommand sees it as a change.
    CommitPendingEdits();
    comparisons_.Forget();
    // True only when a new project replaced the old one. Cancelling keeps the password mark as it
    // was.
    if (commands_.NewCommand()) {
        // A new or opened project holds its own passwords: the mark of a read goes.
        SetPasswordsNotRead(false);
    }
    // Refreshed even after a cancel, since committing the edits may have changed the shown values.
    RefreshSettingsControls();
}

void TFMain::OpenProject() {
    CommitPendingEdits();
    comparisons_.Forget();
    if (commands_.OpenCommand()) {
        SetPasswordsNotRead(false);
    }
    RefreshSettingsControls();
}

void TFMain::SaveProject() {
    CommitPendingEdits();
    if (commands_.SaveCommand()) {
        // The status message appears only after a save that succeeded; a cancelled or failed save
        // says nothing here.
        ReportSaved();
    }
    RefreshSettingsControls();
}

void TFMain::SaveProjectAs() {
    CommitPendingEdits();
    if (commands_.SaveAsCommand()) {
        ReportSaved();
    }
    RefreshSettingsControls();
}

// Shows the project file's path with the system's separators, for example backslashes on Windows.
void TFMain::ReportSaved() {
    // Without a dialog only the title's "*" would show that anything happened.
    statusBar()->showMessage(QStringLiteral("Zapisano projekt: %1")
                                 .arg(QDir::toNativeSeparators(session_.project.ProjectFileName)));
}

// Walks from the widget up through its parents and returns the first of the three parts it meets.
std::optional<TFMain::Area> TFMain::AreaOf(const QWidget* widget) const {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == toolBar_) {
            return Area::ToolBar;
        }
        if (w == settingsBar_) {
            return Area::SettingsBar;
        }
        if (w == mdiArea_) {
            return Area::Tables;
        }
    }
    // Reached for a null widget and for anything not under the three parts, such as the menu bar,
    // the status line, or a top-level window whose chain ends at the main window.
    return std::nullopt;
}

void TFMain::FocusArea(Area area) {
    // A target must exist, be visible and enabled, and accept Tab focus; otherwise it is skipped.
    auto usable = [](const QWidget* w) {
        return w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
    };
    QWidget* target = areaFocus_[size_t(area)];
    // The remembered widget is dropped if it can no longer take focus or now sits in another part.
    if (!usable(target) || AreaOf(target) != area) {
        target = nullptr;
    }
    if (!target && area == Area::Tables) {
        // The table window in front, else the first one shown, else the addresses.
        TableWindow* window = nullptr;
        // The first visible, non-minimised window in TableWindows order is kept unless a later one
        // is the active subwindow, which always wins.
        for (TableWindow* candidate : TableWindows()) {
            QMdiSubWindow* frame = FrameOf(candidate);
            if (frame->isMinimized() || !frame->isVisible()) {
                continue;
            }
            if (!window || frame == mdiArea_->activeSubWindow()) {
                window = candidate;
            }
        }
        // With every table window hidden or minimised, the address window is brought up, and
        // ShowTableWindow focuses its grid.
        if (!window) {
            ShowTableWindow(addressWindow_);
            return;
        }
        // The grid first, then the widget that last had focus inside the window.
        target = usable(window->Grid()) ? window->Grid() : window->focusWidget();
        if (!usable(target)) {
            // The last resort inside the window; it may still be unusable and then leads to the
            // search below.
            target = window->nextInFocusChain();
        }
    }
    // For the tables area this search starts after the settings bar in the focus chain and keeps
    // only widgets under the table area.
    if (!target) {
        // The part's first control in the focus order.
        QWidget* root = area == Area::ToolBar ? toolBar_ : settingsBar_;
        // The chain is circular; the walk stops when it comes back to the root or reaches a null
        // link.
        for (QWidget* w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain()) {
            if (usable(w) && AreaOf(w) == area) {
                target = w;
                break;
            }
        }
    }
    if (target) {
        // Reached only with a target; when none is found the focus stays where it was.
        target->setFocus(Qt::ShortcutFocusReason);
    }
}

// Moves the focus one part forwards or backwards from the part that holds it now.
void TFMain::FocusNextArea(int step) {
    const std::optional<Area> current = AreaOf(QApplication::focusWidget());
    // From outside the three parts, F6 begins at the top and Shift+F6 at the bottom.
    const int from = current ? int(*current) : (step > 0 ? -1 : kAreaCount);
    // With n areas, from outside and step +1: from = -1 gives (0 % n + n) % n = 0, the first part;
    // with step -1: from = n gives (n-1) % n, the last. From part 0 with step -1, C++ gives -1 % n
    // = -1, and adding n then taking % n wraps it to n-1.
    FocusArea(Area(((from + step) % kAreaCount + kAreaCount) % kAreaCount));
}

void TFMain::CompareWithPanel() {
    // The comparison must see what was typed, so the edits are stored before it reads the project.
    CommitPendingEdits();
    comparisons_.CompareWithPanel();
}

void TFMain::CompareWithFile() {
    CommitPendingEdits();
    comparisons_.CompareWithFileCommand();
}

void TFMain::Report() {
    CommitPendingEdits();
    comparisons_.ReportCommand();
}

// The findings window is made once and reused. Each call refreshes it, brings it to the front and
// puts the keyboard in its list.
void TFMain::CheckProject() {
    CommitPendingEdits();
    if (!findingsWindow_) {
        findingsWindow_ = new FindingsWindow(session_.planCheck, this);
        // Choosing a finding brings the main window forward and moves to the field or row it
        // names.
        findingsWindow_->showPlace = [this](const FindingPlace& place) { ShowFindingPlace(place); };
    }
    findingsWindow_->Refresh();
    findingsWindow_->show();
    findingsWindow_->raise();
    findingsWindow_->activateWindow();
    findingsWindow_->List()->setFocus(Qt::ShortcutFocusReason);
}

void TFMain::ShowFindingPlace(const FindingPlace& place) {
    activateWindow();
    raise();
    // A finding without a table names a global setting, and its key is a GlobalItem value.
    if (!place.item.table) {
        // The settings bar's field of a global setting.
        QWidget* field = nullptr;
        switch (GlobalItem(place.item.key)) {
        case GlobalItem::passwordLevel1:
        case GlobalItem::passwordLevel2:
        case GlobalItem::passwordLevel3:
            // Password fields count from 1, so a key equal to passwordLevel1 gives field 1.
            field =
                settingsBar_->PasswordEditAt(place.item.key - int(GlobalItem::passwordLevel1) + 1);
            break;
        case GlobalItem::TAR:
        case GlobalItem::TP:
        case GlobalItem::TS:
        case GlobalItem::TSA:
            // The limit pickers are looked up by the GlobalItem key itself.
            field = settingsBar_->LimitPickerAt(place.item.key);
            break;
        // Other global items have no field of their own: the window comes forward but the focus
        // stays put.
        default:
            break;
        }
        if (field) {
            field->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    TableWindow* window = nullptr;
    // The last window with a matching table wins. Before the table windows exist the list is empty
    // and nothing is shown.
    for (TableWindow* w : TableWindows()) {
        if (w->Table() == *place.item.table) {
            window = w;
        }
    }
    if (!window) {
        return;
    }
    ShowTableWindow(window);
    // Goes to the finding's first field, or to -1 when the finding names no field.
    window->ShowRow(place.item.key, place.fields.empty() ? -1 : place.fields.front());
}

void TFMain::UpdateCheckStatus() {
    const PlanCheck& check = session_.planCheck.Current();
    const QString counts = check.CountsText();
    // An empty count text means the check found nothing, and the button says so.
    const QString text = counts.isEmpty() ? QStringLiteral("Sprawdzenie: bez uwag") : counts;
    checkStatus_->setText(text);
    // Read out as the eye sees it; the description says whose counts they are.
    checkStatus_->setAccessibleName(text);
    checkStatus_->setAccessibleDescription(QStringLiteral("Sprawdzenie projektu; otwiera jego "
                                                          "wyniki"));
    QPalette palette = statusBar()->palette();
    // Errors take the colour before warnings. With neither, the status bar's own palette is used
    // unchanged, so a colour from an earlier state goes away.
    for (Severity severity : {Severity::Error, Severity::Warning}) {
        if (check.Count(severity) > 0) {
            palette.setColor(QPalette::ButtonText, FindingColour(severity));
            break;
        }
    }
    checkStatus_->setPalette(palette);
}

// Decides whether a send goes ahead despite findings, and prepares the note the transfer report
// will carry. Returns false when the user cancels or asks to see the findings.
bool TFMain::ConfirmSendWithFindings(const PlanCheck& findings, const std::vector<int>& modes) {
    // Notes from an earlier send are dropped, so a note always belongs to the findings of this
    // send.
    findingsNotes_.clear();
    QString kept;
    // The question is asked only when there are errors; warnings alone never stop a send.
    if (findings.HasErrors()) {
        switch (TFSprawdzenie::Ask(commands_.DialogParent(), commands_.Caption(), findings)) {
        case TFSprawdzenie::Answer::Show:
            // Opening the findings cancels the send, so the user can fix the project first.
            CheckProject();
            return false;
        case TFSprawdzenie::Answer::Cancel:
            return false;
        case TFSprawdzenie::Answer::SendAnyway:
            break;
        }
    }
    QStringList counts;
    for (Severity severity : {Severity::Error, Severity::Warning}) {
        if (const int n = findings.Count(severity)) {
            counts << SeverityCount(severity, n);
        }
    }
    // The note starts with a space because ReportTransfer appends it to the report text. It names
    // the check's shortcut, F7, in native text.
    if (!counts.isEmpty()) {
        const QString note =
            QStringLiteral(" W wysłanych danych zostały: %1 (Sprawdź projekt, %2).")
                .arg(counts.join(QStringLiteral(", ")), Action(MainCommand::CheckProject)
                                                            ->shortcut()
                                                            .toString(QKeySequence::NativeText));
        // Each mode of the send gets the same note; TakeFindingsNote hands it out once per mode.
        for (int mode : modes) {
            findingsNotes_[mode] = note;
        }
    }
    return true;
}

// Returns the note for a mode once and removes it. A failed transfer (done is false) clears every
// note, so none is carried over to a later send.
QString TFMain::TakeFindingsNote(int mode, bool done) {
    if (!done) {
        findingsNotes_.clear();
        return {};
    }
    const auto note = findingsNotes_.find(mode);
    if (note == findingsNotes_.end()) {
        // A mode without a note, or one whose note was already taken, gives an empty string.
        return {};
    }
    const QString text = note->second;
    findingsNotes_.erase(note);
    return text;
}

// The dialog's answer is not looked at; the options are applied again afterwards in either case.
void TFMain::RunOptions() {
    commands_.RunOptionsDialog();
    // Applied whichever button closed the dialog.
    ApplyOptions();
}

void TFMain::UndoStepBack() {
    // What is half typed is the newest change: it is stored first, then taken back.
    CommitPendingEdits();
    // Refreshes only when a step was actually undone; the settings bar then shows the restored
    // globals.
    if (session_.project.history.Undo()) {
        RefreshSettingsControls();
    }
}

void TFMain::RedoStep() {
    CommitPendingEdits();
    if (session_.project.history.Redo()) {
        RefreshSettingsControls();
    }
}

// Called at start-up and on every history change, and enables each action only when its history
// has a step.
void TFMain::UpdateUndoActions() {
    const History& history = session_.project.history;
    QAction* undo = Action(MainCommand::Undo);
    QAction* redo = Action(MainCommand::Redo);
    undo->setEnabled(history.CanUndo());
    redo->setEnabled(history.CanRedo());
    // The text names the step, for example "&Cofnij: <step name>", so the menu shows what would be
    // taken back.
    undo->setText(history.CanUndo() ? QStringLiteral("&Cofnij: %1").arg(history.UndoName())
                                    : QStringLiteral("&Cofnij"));
    redo->setText(history.CanRedo() ? QStringLiteral("&Ponów: %1").arg(history.RedoName())
                                    : QStringLiteral("&Ponów"));
}

// The table window that holds the keyboard focus, else the one whose frame is the active
// subwindow, else the address window. The result is null only before the windows exist.
TableWindow* TFMain::ActiveTableWindow() const {
    // The window the keyboard is in, else the one in front.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto* window = qobject_cast<TableWindow*>(w)) {
            return window;
        }
    }
    if (QMdiSubWindow* active = mdiArea_->activeSubWindow()) {
        for (TableWindow* window : TableWindows()) {
            if (FrameOf(window) == active) {
                return window;
            }
        }
    }
    return addressWindow_;
}

void TFMain::FindInTable() {
    TableWindow* window = ActiveTableWindow();
    if (!window) {
        return;
    }
    ShowTableWindow(window);
    // The window is brought up and focused first, then its find bar opens inside it.
    window->ShowFindBar();
}

namespace {

// The lines a message box shows at most; a longer text goes whole under "Pokaż szczegóły".
constexpr int kMessageLines = 26;

// A text of up to 26 lines goes into the usual message. A 40-line text shows its first 24 lines
// plus the "…" line and the note, which makes 26, and the whole text goes into the details.
void ShowLongMessage(QWidget* parent, const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() <= kMessageLines) {
        DialogStyle::ShowMessage(parent, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                    lines.mid(0, kMessageLines - 2).join(QLatin1Char('\n')) +
                        QStringLiteral("\n…\n(cała lista w szczegółach)"),
                    QMessageBox::Ok, parent);
    box.setDetailedText(text);
    box.exec();
}

} // namespace

// Runs the import dialog. Its callback tries each set of chosen files and either keeps the result
// or explains every refusal, and the status line reports the rows taken per table.
void TFMain::ImportCommand() {
    CommitPendingEdits();
    SheetFilesImport taken;
    // The callback returns nullopt to end the dialog after a successful import, or the dialog line
    // of the first refused table so the dialog can point to it.
    const bool imported = ImportDialog::Ask(
        this, commands_.Paths().projectsFolder,
        [&](const std::vector<SheetFile>& files, QWidget* dialog) -> std::optional<size_t> {
            // The project is changed only when the import succeeds; result.refusals must hold at
            // least one entry whenever imported is false.
            SheetFilesImport result = ImportSheetFiles(session_.project, files);
            if (result.imported) {
                taken = std::move(result);
                return std::nullopt;
            }
            QStringList parts;
            for (const SheetFileRefusal& refusal : result.refusals) {
                parts << QStringLiteral("Plik %1 odrzucony:\n%2")
                             .arg(refusal.Where(), refusal.reasons.join(QLatin1Char('\n')));
            }
            // Every refused file is listed with its reasons, one block per file, and the message
            // ends by saying nothing was imported.
            ShowLongMessage(dialog, parts.join(QStringLiteral("\n\n")) +
                                        QStringLiteral("\n\nNic nie zaimportowano."));
            return ImportDialog::LineOf(result.refusals.front().table);
        });
    if (!imported) {
        return;
    }
    QStringList parts;
    for (const TableImport& import : taken.imports) {
        parts << QStringLiteral("%1: wiersze %2")
                     .arg(Describe(import.table).caption)
                     .arg(import.rows);
    }
    // For example "Zaimportowano (<caption>: wiersze 12), zmienione wartości: 5".
    statusBar()->showMessage(QStringLiteral("Zaimportowano (%1), zmienione wartości: %2")
                                 .arg(parts.join(QStringLiteral(", ")))
                                 .arg(taken.changed));
}

void TFMain::ExportCommand() {
    CommitPendingEdits();
    QFileDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Eksport tabel"));
    // Qt's own dialog is used, whose child controls DialogStyle can name; a native dialog has
    // none.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    DialogStyle::NameFileDialogControls(&dialog);
    // The files a .csv name stands for are asked about below, all at once.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters{QStringLiteral("Skoroszyt, arkusz na tabelę (*.xlsx)"),
                              QStringLiteral("Pliki CSV, plik na tabelę (*.csv)")};
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    // Choosing the CSV filter makes .csv the default suffix; any other filter goes back to .xlsx.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        dialog.setDefaultSuffix(filter == filters[1] ? QStringLiteral("csv")
                                                     : QStringLiteral("xlsx"));
    });
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (QFileInfo(commands_.Paths().projectsFolder).isDir()) {
        dialog.setDirectory(commands_.Paths().projectsFolder);
    }
    // Cancelling, or accepting with no file, ends the export without a message.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString path = dialog.selectedFiles().constFirst();
    // An empty request list means the chosen name is neither .xlsx nor .csv, which the message
    // explains.
    const auto requests = ExportRequests(path);
    if (requests.empty()) {
        DialogStyle::ShowMessage(
            this, QStringLiteral("Tabele zapisuje się do pliku .xlsx albo do plików .csv."));
        return;
    }
    // The project's own file is never an export's target, whatever leads to it.
    QStringList inputs;
    // An untitled project, named "beznazwy", has no file of its own to protect.
    if (session_.project.ProjectFileName != QLatin1String("beznazwy")) {
        inputs << session_.project.ProjectFileName;
    }
    std::vector<ExportTarget> targets;
    // A refusal text means nothing is written. Otherwise targets holds every file the export will
    // write.
    if (const auto refusal = PlanExport(requests, inputs, &targets)) {
        DialogStyle::ShowMessage(this, QStringLiteral("Nie zapisano tabel:\n%1").arg(*refusal));
        return;
    }
    QStringList existing;
    for (const ExportTarget& target : targets) {
        if (QFileInfo::exists(target.path)) {
            existing << QDir::toNativeSeparators(target.path);
        }
    }
    // One question covers every file that would be replaced, including all the CSV files a single
    // name stands for.
    if (!existing.isEmpty()) {
        QMessageBox question(QMessageBox::Question, windowTitle(),
                             QStringLiteral("Te pliki już istnieją:\n%1\n\nZastąpić je?")
                                 .arg(existing.join(QLatin1Char('\n'))),
                             QMessageBox::Yes | QMessageBox::No, this);
        // No is the default, so pressing Enter does not overwrite anything.
        question.setDefaultButton(QMessageBox::No);
        if (question.exec() != QMessageBox::Yes) {
            return;
        }
    }
    // Any error is reported with result.Text(), and nothing is claimed as exported.
    const ExportResult result = WriteExport(session_.project, targets);
    if (result.error) {
        DialogStyle::ShowMessage(this,
                                 QStringLiteral("Nie zapisano tabel:\n%1").arg(result.Text()));
        return;
    }
    QStringList names;
    // Only the file names are listed, to keep the status line short.
    for (const QString& file : result.written) {
        names << QFileInfo(file).fileName();
    }
    statusBar()->showMessage(
        QStringLiteral("Wyeksportowano tabele: %1").arg(names.join(QStringLiteral(", "))));
}

void TFMain::ConnectSettingsBar() {
    SettingsBar* bar = settingsBar_;
    // Each settings-bar request triggers the matching action, so a click there runs exactly what
    // the menu item does, with the same commit and confirmation.
    connect(bar, &SettingsBar::Requested, this, [this](SettingsBar::Request request) {
        static const std::pair<SettingsBar::Request, MainCommand> commands[] = {
            {SettingsBar::Request::GetClock, MainCommand::GetClock},
            {SettingsBar::Request::SendClock, MainCommand::SendClock},
            {SettingsBar::Request::SendPasswords, MainCommand::SendPasswords},
            {SettingsBar::Request::GetLimits, MainCommand::GetLimits},
            {SettingsBar::Request::SendLimits, MainCommand::SendLimits},
            {SettingsBar::Request::GetStaffSettings, MainCommand::GetStaffSettings},
            {SettingsBar::Request::SendStaffSettings, MainCommand::SendStaffSettings},
        };
        for (const auto& [r, command] : commands) {
            if (r == request) {
                Action(command)->trigger();
            }
        }
    });
    // The filter takes the Undo and Redo keys away from the bar's fields; see eventFilter.
    for (QWidget* control : bar->findChildren<QWidget*>()) {
        control->installEventFilter(this);
    }
    Project& project = session_.project;
    // The lambdas hold a reference to the session's project, which lives as long as the window and
    // its connections.
    connect(bar, &SettingsBar::PanelDateEdited, this,
            [&project](const QDate& date) { SetPanelDate(project, date); });
    connect(bar, &SettingsBar::PanelTimeEdited, this,
            [&project](const QTime& time) { SetPanelTime(project, time); });
    // The pickers show the time of the moment they were filled; an edit starts from the
    // time that runs, or an arrow would set the panel back by the minutes since then.
    connect(bar, &SettingsBar::PanelClockEntered, this,
            [bar, &project] { bar->ShowPanelClock(project.globals.panelClock.Now()); });
    connect(bar, &SettingsBar::AutoChangeTimeEdited, this,
            [&project](const QTime& time) { SetAutoChangeTime(project, time); });
    connect(bar, &SettingsBar::PasswordEdited, this,
            [&project](int field, const QByteArray& value) {
                SetLevelPassword(project, field, value);
            });
    // The value the project keeps is passed back, so after an edit the picker shows the snapped
    // value rather than the typed one.
    connect(bar, &SettingsBar::LimitEdited, this, [this](int which, const QTime& value) {
        // The project snaps the value to the limit's steps; the picker shows what it took.
        settingsBar_->ShowLimit(which, SetTimeLimit(session_.project, which, value));
    });
    connect(bar, &SettingsBar::StaffPresentChosen, this,
            [&project](bool present) { SetStaffPresent(project, present); });
    connect(bar, &SettingsBar::AutoChangeChosen, this,
            [&project](bool on) { SetAutoChange(project, on); });
}

void TFMain::CreateTableWindows() {
    const Qt::WindowFlags frame = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                  Qt::WindowCloseButtonHint;
    // Until this runs the four window pointers are null, and TableWindows(), TileTableWindows and
    // ShowTableWindow do nothing.
    deviceWindow_ = new TFMUW(session_);
    zoneWindow_ = new TFStrefy(session_);
    addressWindow_ = new TFTabela(session_);
    subPanelWindow_ = new TFCP(session_);
    // Until the settings file places them, the four share the designed client area.
    const int areaWidth = kDesignedSize.width();
    // The height the table area has under the designed size, less the toolbar and 2 × 36 pixels.
    const int areaHeight = kDesignedSize.height() - kToolBarHeight - 2 * 36;
    // Four quadrants, in the order of the loop below: devices top right, zones bottom left,
    // addresses top left, subordinate panels bottom right.
    const QRect places[] = {
        {areaWidth / 2, 0, areaWidth / 2, areaHeight / 2},              // devices
        {0, areaHeight / 2, areaWidth / 2, areaHeight / 2},             // zones
        {0, 0, areaWidth / 2, areaHeight / 2},                          // addresses
        {areaWidth / 2, areaHeight / 2, areaWidth / 2, areaHeight / 2}, // subordinate panels
    };
    int i = 0;
    for (TableWindow* window : std::initializer_list<TableWindow*>{
             deviceWindow_, zoneWindow_, addressWindow_, subPanelWindow_}) {
        QMdiSubWindow* sub = mdiArea_->addSubWindow(window, frame);
        // A close must not delete the window; the event filter turns a close into a minimise.
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        // A window never starts below its own minimum height (a restore would enforce it
        // later and the window would jump).
        const QRect place = places[i++];
        // The quadrant's top-left corner is kept, but its size grows to the frame's minimum size
        // hint when the quadrant is smaller.
        sub->setGeometry(QRect(place.topLeft(), place.size().expandedTo(sub->minimumSizeHint())));
        // This filter is what catches Close on each frame.
        sub->installEventFilter(this);
        sub->show();
    }
}

void TFMain::TileTableWindows() {
    if (!addressWindow_) {
        return;
    }
    // Minimised windows are restored first, so every frame has a real size and takes part in the
    // tiling.
    const std::initializer_list<TableWindow*> all{addressWindow_, zoneWindow_, deviceWindow_,
                                                  subPanelWindow_};
    for (TableWindow* window : all) {
        if (FrameOf(window)->isMinimized()) {
            FrameOf(window)->showNormal();
        }
    }
    // A frame adds its title bar and edges to what the window inside needs.
    auto need = [this](TableWindow* window) {
        QMdiSubWindow* frame = FrameOf(window);
        // For example, a frame of 410×330 around a 400×300 window adds 10×30, so a readable size
        // of 500×250 needs a 510×280 frame.
        return window->ReadableSize() + (frame->size() - window->size());
    };
    TableNeeds needs;
    needs.addresses = need(addressWindow_);
    needs.zones = need(zoneWindow_);
    needs.devices = need(deviceWindow_);
    needs.subPanels = need(subPanelWindow_);
    // The tallest frame minimum applies to all four, so no window is placed below what its frame
    // allows.
    for (TableWindow* window : all) {
        needs.minimumHeight = std::max(needs.minimumHeight, FrameOf(window)->minimumHeight());
    }
    // TileTables fits the four needs into the viewport, and each frame gets the rectangle it
    // returns.
    const TablePlaces places = TileTables(mdiArea_->viewport()->size(), needs);
    FrameOf(addressWindow_)->setGeometry(places.addresses);
    FrameOf(zoneWindow_)->setGeometry(places.zones);
    FrameOf(deviceWindow_)->setGeometry(places.devices);
    FrameOf(subPanelWindow_)->setGeometry(places.subPanels);
}

void TFMain::CascadeTableWindows() {
    for (TableWindow* window : TableWindows()) {
        if (FrameOf(window)->isMinimized()) {
            FrameOf(window)->showNormal();
        }
    }
    // Restored first, since a minimised window would otherwise stay out of the cascade.
    mdiArea_->cascadeSubWindows();
}

void TFMain::PlaceForFirstStart() {
    // Geometry first, then maximised: without a window manager (under Xvfb) only the
    // geometry takes effect.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Covers the screen's available area when there is no window manager to honour the
        // maximised state.
        setGeometry(screen->availableGeometry());
    }
    setWindowState(windowState() | Qt::WindowMaximized);
}

std::vector<TableWindow*> TFMain::TableWindows() const {
    if (!addressWindow_) {
        return {};
    }
    // The order address, device, zone, subordinate panels; FocusArea prefers the earlier visible
    // window when none is active.
    return {addressWindow_, deviceWindow_, zoneWindow_, subPanelWindow_};
}

QMdiSubWindow* TFMain::FrameOf(TableWindow* window) const {
    // addSubWindow makes the QMdiSubWindow the window's parent. A null window, or one not in the
    // area, gives null.
    return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
}

void TFMain::ShowTableWindow(TableWindow* window) {
    QMdiSubWindow* sub = FrameOf(window);
    if (!sub) {
        return;
    }
    // A minimised window is restored before show, or it would stay a title bar.
    if (sub->isMinimized()) {
        sub->showNormal();
    }
    sub->show();
    // A window placed outside the area (a settings file from a larger screen) comes back.
    WindowPlacement::KeepInView(sub);
    sub->raise();
    // Makes the window the active subwindow, so ActiveTableWindow and F6 find it.
    mdiArea_->setActiveSubWindow(sub);
    // From the keyboard the user goes on in the table itself.
    if (window->Grid()->isEnabled()) {
        window->Grid()->setFocus(Qt::ShortcutFocusReason);
    }
}

// The first call does the whole start-up and returns false if it was refused; later calls only
// show the window and keep it on the screen.
bool TFMain::FirstShow(const QString& projectFile) {
    // The bar is laid out for its current width before anything reads its controls.
    settingsBar_->LayOutFor(settingsBar_->width());
    if (!firstShowDone_) {
        firstShowDone_ = true;
        // The saved options and placements are loaded onto the windows before start-up, so the
        // start-up dialogs already run with them.
        commands_.LoadOptions(TableWindows());
        // Read before RunStartup, so whether the window is placed depends only on the settings
        // file.
        const bool placed = commands_.HasSavedPlacement();
        ApplyHints();
        if (!RunStartup(projectFile)) {
            return false;
        }
        // With no saved placement the window is maximised and tiled, and the keep-in-view steps
        // below are not needed.
        if (!placed) {
            PlaceForFirstStart();
            show();
            // The table area has its size once the window is laid out.
            centralWidget()->layout()->activate();
            TileTableWindows();
            return true;
        }
    }
    // Later calls, and a first start with a saved placement, come here.
    show();
    // Now that the window has its frame and the area its size, the window is held to the
    // screen and the table windows to the area.
    WindowPlacement::KeepInView(this);
    // The windows are pulled back into the area if a settings file from a larger screen put them
    // outside it.
    for (TableWindow* window : TableWindows()) {
        WindowPlacement::KeepInView(FrameOf(window));
    }
    return true;
}

bool TFMain::RunStartup(const QString& projectFile) {
    // The password file is read before the check that compares against it.
    commands_.ReadPasswordFile();
    // A failed or cancelled password check ends the start-up before any project is opened.
    if (!commands_.CheckStartupPassword()) {
        return false;
    }
    // Unsaved changes a crash or a power cut left behind come before any other project.
    const bool recovered = commands_.OfferRecovery();
    // A project named on the command line is opened only when no recovery copy was taken; if it
    // fails to open, the user chooses one.
    const bool opened =
        recovered || (!projectFile.isEmpty() && commands_.OpenProjectFile(projectFile));
    if (!opened) {
        if (!commands_.ChooseStartupProject()) {
            return false;
        }
    }
    // Mode 0 marks that no transfer is running while the tables are refreshed.
    session_.TransferMode = 0;
    RefreshAfterTransfer(session_);
    // The same options are applied as by ApplyOptions, apart from the hints, which FirstShow
    // applied already.
    SetClockRunning(session_.options.CzasKomp != 0);
    ApplyAutoColumns();
    ApplyPasswordMasking();
    ApplySendGetVisibility();
    RefreshSettingsControls();
    // A recovered project counts as unsaved, so the title shows it changed and closing asks to
    // save it.
    session_.project.ProjectChanged = recovered;
    if (recovered) {
        session_.project.history.Clear(); // no step leads back to a saved state
    }
    UpdateTitle();
    // From here on recovery copies are written on every timer tick.
    recoveryTimer_->start();
    return true;
}

void TFMain::RefreshSettingsControls() {
    settingsBar_->ShowSettings(session_.project.globals);
}

void TFMain::ApplyOptions() {
    ApplyHints();
    SetClockRunning(session_.options.CzasKomp != 0);
    ApplyAutoColumns();
    ApplyPasswordMasking();
    ApplySendGetVisibility();
}

bool TFMain::HintsShown() const {
    return hints_->Enabled();
}

void TFMain::ApplyHints() {
    // The options are integers; any non-zero value means on.
    const bool on = session_.options.WyswietlajPodpowiedzi != 0;
    hints_->SetEnabled(on);
    for (TableWindow* window : TableWindows()) {
        window->ApplyHints(on);
    }
}

void TFMain::ApplyPasswordMasking() {
    settingsBar_->SetPasswordsMasked(session_.options.MaskowanieHasel != 0);
}

void TFMain::ApplySendGetVisibility() {
    // The transfer buttons in the settings bar and in every table window follow the same option.
    settingsBar_->SetTransferButtonsShown(session_.options.PokazWyPo != 0);
    for (TableWindow* window : TableWindows()) {
        window->ApplySendGetVisibility();
    }
}

void TFMain::ApplyAutoColumns() {
    for (TableWindow* window : TableWindows()) {
        window->ApplyAutoColumns();
    }
}

void TFMain::SetClockRunning(bool on) {
    if (on) {
        // The clock picker is updated on every tick while CzasKomp is non-zero.
        clockTimer_->start();
    } else {
        clockTimer_->stop();
    }
}

void TFMain::ShowClockTime() {
    // Whole seconds: the picker never carries a fraction the panel cannot take.
    settingsBar_->ShowPanelTime(CurrentWholeSecond());
}

void TFMain::CommitPendingEdits() {
    // The settings bar's text is committed before the tables' pending cells.
    settingsBar_->CommitTyping();
    // A cell typed into but not yet stored counts as a change before the project is
    // replaced, saved or left: the toolbar buttons take no focus, so nothing else posts it.
    for (TableWindow* window : TableWindows()) {
        // Each window stores the cell being edited, if any, as a project change.
        window->PostPendingEdit();
    }
}

void TFMain::PanelCommand(int mode) {
    CommitPendingEdits();
    // Whole transfers keep the selection in all four windows; the smaller transfers keep none.
    const SelectionKeeping keeping = mode == GetAll || mode == SendAll
                                         ? SelectionKeeping::AllFourWindows
                                         : SelectionKeeping::None;
    // The settings bar is filled again only when the transfer command reports that it ran.
    if (RunTransferCommand(session_, mode, keeping)) {
        RefreshSettingsControls();
    }
}

void TFMain::ShowErrorDialog() {
    commands_.ShowErrorDialog();
}

bool TFMain::ConfirmTransfer() {
    return commands_.ConfirmTransfer();
}

void TFMain::RunTransfer() {
    const int mode = session_.TransferMode;
    QElapsedTimer clock;
    clock.start();
    TransferOutcome outcome;
    int items;
    int firstJob;
    {
        // The transfer window lives only inside this block, so it is closed and gone before the
        // report is shown.
        TFOkienko window(session_, this);
        window.Run();
        outcome = window.Engine().Outcome();
        firstJob = window.Engine().firstJob;
        // Jobs before firstJob were not part of this run: with 10 jobs and firstJob 4 the report
        // counts 6 items and starts at item 5.
        items = int(window.Engine().Jobs().size()) - firstJob;
    }
    // The elapsed time covers the whole life of the transfer window, including any questions it
    // asked.
    ReportTransfer(mode, outcome, items, clock.elapsed(), firstJob + 1);
}

bool TFMain::OfferSendRest(int from, int items, const QString& caption) {
    return commands_.OfferSendRest(from, items, caption);
}

void TFMain::ReportTransfer(int mode, TransferOutcome outcome, int items, qint64 elapsedMs,
                            int fromItem) {
    // Taken before the outcome is checked, so a failed transfer also clears the notes.
    const QString findingsNote = TakeFindingsNote(mode, outcome == TransferOutcome::Done);
    // Cancelled and failed transfers both clear the status line.
    if (outcome != TransferOutcome::Done) {
        // The error dialog has told what went wrong; an older report would mislead.
        statusBar()->clearMessage();
        return;
    }
    statusBar()->showMessage(TransferReport(mode, items, elapsedMs, PasswordsFrom::Window, fromItem) +
                             findingsNote);
    // After a full read the mark says the passwords were not read; sending the passwords removes
    // it. Other modes leave it as it was.
    if (mode == GetAll) {
        SetPasswordsNotRead(true);
    } else if (mode == SendPasswords) {
        SetPasswordsNotRead(false);
    }
}

void TFMain::SetPasswordsNotRead(bool on) {
    settingsBar_->MarkPasswordsNotRead(on, PasswordNotReadHint());
}

void TFMain::UpdateTitle() {
    const QString title =
        MainWindowTitle(session_.project.ProjectFileName, session_.project.ProjectChanged);
    // The title timer calls this several times a second; the title is set only when it differs.
    if (windowTitle() != title) {
        setWindowTitle(title);
    }
}

void TFMain::closeEvent(QCloseEvent* event) {
    // FormCloseQuery: the options are written at every attempt, even one the user then
    // cancels in the save-changes question.
    CommitPendingEdits();
    // Placements are written even if the user then cancels the close.
    commands_.SaveOptions(TableWindows());
    // True when the project was saved, or when the user chose not to save it; otherwise the window
    // stays open and the recovery copy stays.
    if (commands_.AskSaveChanges()) {
        commands_.DropRecoveryCopy(); // saved, or given up by the user's own answer
        event->accept();
    } else {
        event->ignore();
    }
}

void TFMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Laid out again for the width the bar has once the window is shown.
    settingsBar_->LayOutFor(settingsBar_->width());
}

bool TFMain::eventFilter(QObject* watched, QEvent* event) {
    // Only events of watched children are handled here, not the window's own.
    if (event->type() == QEvent::ShortcutOverride && watched != this) {
        // The settings bar's fields would take Ctrl+Z for their own text; there the keys
        // take back the project's steps, which hold what was typed into them as well.
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (MainCommand command : {MainCommand::Undo, MainCommand::Redo}) {
            // Both of Redo's keys are compared, Ctrl+Y and Ctrl+Shift+Z, along with Undo's key.
            if (Action(command)->shortcuts().contains(pressed)) {
                // Ignoring the override leaves the key to the window's shortcut instead of the
                // field, and returning true keeps the field from seeing this event.
                event->ignore();
                return true;
            }
        }
    }
    // Only the table frames are filtered for Close, because CreateTableWindows installs the filter
    // on each of them.
    if (event->type() == QEvent::Close) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(watched)) {
            // A table window lives for the whole run: closing it only minimises it.
            event->ignore();
            sub->showMinimized();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
