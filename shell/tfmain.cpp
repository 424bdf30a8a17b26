#include "tfmain.h"

#include "globaledits.h"
#include "immediatehints.h"
#include "limitpicker.h"
#include "model.h"
#include "passwordedit.h"
#include "propagation.h"
#include "settingsbar.h"
#include "tfcp.h"
#include "tfmuw.h"
#include "tfokienko.h"
#include "tfstrefy.h"
#include "tftabela.h"
#include "transfercommand.h"
#include "transferengine.h"
#include "windowplacement.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace TransferModes;

// The toolbar row; its button panel is 13 pixels narrower than the row, after the grip.
class ToolBarRow : public QWidget {
  public:
    explicit ToolBarRow(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("ControlBar1"));
        buttons = new QWidget(this);
        buttons->setObjectName(QStringLiteral("ToolBarButtons"));
    }
    QWidget* buttons;

  protected:
    void resizeEvent(QResizeEvent*) override {
        buttons->setGeometry(11, 0, width() - 13, height());
    }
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

QFrame* GroupSeparator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    line->setFixedWidth(8);
    return line;
}

} // namespace

TFMain::TFMain(AppPaths paths, QWidget* parent)
    : QMainWindow(parent), commands_(session_, this, std::move(paths)) {
    session_.ui = this;
    setWindowTitle(QStringLiteral("KVN80 v 4"));
    setMinimumSize(kMinimumSize);
    resize(kDesignedSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        session_.ColourDisplay = screen->depth() > 8;
        // Centred until the settings file places it.
        move(screen->availableGeometry().center() - rect().center());
    }

    hints_ = new ImmediateHints(this);
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ControlBar1 = new ToolBarRow(central);
    ControlBar1->setFixedHeight(kToolBarHeight);
    ControlBar2 = new SettingsBar(central);
    MdiArea = new QMdiArea(central);
    MdiArea->setAccessibleName(QStringLiteral("Tabele"));
    column->addWidget(ControlBar1);
    column->addWidget(ControlBar2);
    column->addWidget(MdiArea, 1);
    setCentralWidget(central);
    BuildToolBar();

    for (QWidget* button :
         std::initializer_list<QWidget*>{ControlBar2->LMDSpeedButton8, ControlBar2->LMDSpeedButton7,
                                         ControlBar2->LMDSpeedButton3, ControlBar2->LMDSpeedButton2,
                                         ControlBar2->LMDSpeedButton1, ControlBar2->LMDSpeedButton6,
                                         ControlBar2->LMDSpeedButton5}) {
        hints_->Watch(button);
    }
    for (QLabel* caption : ControlBar2->LimitCaptions) {
        hints_->Watch(caption);
    }
    ConnectSettingsControls();

    CzasTimer = new QTimer(this);
    CzasTimer->setInterval(kClockIntervalMs);
    connect(CzasTimer, &QTimer::timeout, this, &TFMain::CzasTimerTimer);

    RefreshSettingsControls();
}

TFMain::~TFMain() {
    session_.ui = nullptr;
    // The table windows unregister from the project while the session still exists.
    delete MdiArea;
    MdiArea = nullptr;
}

void TFMain::BuildToolBar() {
    auto* row = new QHBoxLayout(static_cast<ToolBarRow*>(ControlBar1)->buttons);
    row->setContentsMargins(0, 1, 0, 1);
    row->setSpacing(1);
    struct ButtonDesign {
        QToolButton** button;
        const char* text;
        const char* hint;
        QStyle::StandardPixmap icon;
    };
    const ButtonDesign designs[] = {
        {&LMDSpeedButton4, "Nowy", "Nowy projekt", QStyle::SP_FileIcon},
        {&LMDSpeedButton9, "Otwórz", "Otwórz projekt", QStyle::SP_DialogOpenButton},
        {&LMDSpeedButton11, "Zapisz", "Zapisz projekt", QStyle::SP_DialogSaveButton},
        {&LMDSpeedButton10, "Opcje", "Ustawinia programu", QStyle::SP_FileDialogDetailedView},
        {&LMDSpeedButton13, "Pobierz wszystko", "Pobierz wszystkie dane z centrali",
         QStyle::SP_ArrowDown},
        {&LMDSpeedButton12, "Wyślij wszystko", "Wyślij wszystkie dane do centrali",
         QStyle::SP_ArrowUp},
        {&LMDSpeedButton14, "Adresy", "Tabela adresów", QStyle::SP_CustomBase},
        {&LMDSpeedButton15, "Strefy", "Tabela stref", QStyle::SP_CustomBase},
        {&LMDSpeedButton16, "MUW", "Tabela urządzeń wykonawczych", QStyle::SP_CustomBase},
        {&LMDSpeedButton17, "CP", "Tabela central podrzędnych", QStyle::SP_CustomBase},
    };
    int index = 0;
    for (const ButtonDesign& design : designs) {
        if (index == 4 || index == 6) {
            row->addWidget(GroupSeparator(ControlBar1));
        }
        auto* button = new QToolButton(ControlBar1);
        button->setText(QString::fromUtf8(design.text));
        button->setToolTip(QString::fromUtf8(design.hint));
        button->setAccessibleName(button->text());
        button->setAccessibleDescription(button->toolTip());
        if (index < 6) {
            button->setIcon(style()->standardIcon(design.icon));
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        } else {
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        }
        button->setAutoRaise(true);
        button->setIconSize(QSize(16, 16));
        row->addWidget(button);
        hints_->Watch(button);
        *design.button = button;
        ++index;
    }
    row->addStretch(1);
    // The project commands from the keyboard too, wherever the focus is in the window
    // (the toolbar's buttons do not take the focus from a cell being edited).
    LMDSpeedButton4->setShortcut(QKeySequence::New);
    LMDSpeedButton9->setShortcut(QKeySequence::Open);
    LMDSpeedButton11->setShortcut(QKeySequence::Save);

    connect(LMDSpeedButton4, &QToolButton::clicked, this, [this] {
        CommitPendingEdits();
        commands_.NewCommand();
        RefreshSettingsControls();
    });
    connect(LMDSpeedButton9, &QToolButton::clicked, this, [this] {
        CommitPendingEdits();
        commands_.OpenCommand();
        RefreshSettingsControls();
    });
    connect(LMDSpeedButton11, &QToolButton::clicked, this, [this] {
        CommitPendingEdits();
        commands_.SaveCommand();
        RefreshSettingsControls();
    });
    connect(LMDSpeedButton10, &QToolButton::clicked, this, [this] {
        commands_.RunOptionsDialog();
        // Applied whichever button closed the dialog.
        ApplyOptions();
    });
    connect(LMDSpeedButton13, &QToolButton::clicked, this, [this] { PanelCommand(GetAll); });
    connect(LMDSpeedButton12, &QToolButton::clicked, this, [this] { PanelCommand(SendAll); });
}

void TFMain::ConnectSettingsControls() {
    SettingsBar* bar = ControlBar2;
    connect(bar->LMDSpeedButton8, &QToolButton::clicked, this, [this] { PanelCommand(GetClock); });
    connect(bar->LMDSpeedButton7, &QToolButton::clicked, this, [this] { PanelCommand(SendClock); });
    connect(bar->LMDSpeedButton2, &QToolButton::clicked, this, [this] { PanelCommand(GetLimits); });
    connect(bar->LMDSpeedButton1, &QToolButton::clicked, this,
            [this] { PanelCommand(SendLimits); });
    connect(bar->LMDSpeedButton6, &QToolButton::clicked, this,
            [this] { PanelCommand(GetStaffSettings); });
    connect(bar->LMDSpeedButton5, &QToolButton::clicked, this,
            [this] { PanelCommand(SendStaffSettings); });
    connect(bar->LMDSpeedButton3, &QToolButton::clicked, this,
            [this] { PanelCommand(SendPasswords); });

    connect(bar->DateTimePicker2, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        if (!refreshing_) {
            SetPanelDate(session_.project, date);
        }
    });
    connect(bar->DateTimePicker1, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
        if (!refreshing_) {
            SetPanelTime(session_.project, time);
        }
    });
    connect(bar->DateTimePicker8, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
        if (!refreshing_) {
            SetAutoChangeTime(session_.project, time);
        }
    });
    for (int field = 1; field <= 3; ++field) {
        connect(bar->PasswordEditAt(field), &PasswordEdit::ValueEdited, this,
                [this, field](const QByteArray& value) { MaskEdit1Change(field, value); });
    }
    for (int which = 0; which < 4; ++which) {
        connect(bar->LimitPickerAt(which), &LimitPicker::ValueEdited, this,
                [this, which] { ProfDateTimePicker1Change(which); });
    }
    connect(bar->RadioButton2, &QRadioButton::toggled, this, [this](bool present) {
        if (!refreshing_) {
            SetStaffPresent(session_.project, present);
        }
    });
    connect(bar->RadioButton4, &QRadioButton::toggled, this, [this](bool on) {
        if (!refreshing_) {
            SetAutoChange(session_.project, on);
        }
    });
}

void TFMain::CreateTableWindows() {
    const Qt::WindowFlags frame = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                  Qt::WindowCloseButtonHint;
    deviceWindow_ = new TFMUW(session_);
    zoneWindow_ = new TFStrefy(session_);
    addressWindow_ = new TFTabela(session_);
    subPanelWindow_ = new TFCP(session_);
    // Until the settings file places them, the four share the designed client area.
    const int areaWidth = kDesignedSize.width();
    const int areaHeight = kDesignedSize.height() - kToolBarHeight - 2 * 36;
    const QRect places[] = {
        {areaWidth / 2, 0, areaWidth / 2, areaHeight / 2},              // devices
        {0, areaHeight / 2, areaWidth / 2, areaHeight / 2},             // zones
        {0, 0, areaWidth / 2, areaHeight / 2},                          // addresses
        {areaWidth / 2, areaHeight / 2, areaWidth / 2, areaHeight / 2}, // subordinate panels
    };
    int i = 0;
    for (TableWindow* window : std::initializer_list<TableWindow*>{
             deviceWindow_, zoneWindow_, addressWindow_, subPanelWindow_}) {
        QMdiSubWindow* sub = MdiArea->addSubWindow(window, frame);
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        // A window never starts below its own minimum height (a restore would enforce it
        // later and the window would jump).
        const QRect place = places[i++];
        sub->setGeometry(QRect(place.topLeft(), place.size().expandedTo(sub->minimumSizeHint())));
        sub->installEventFilter(this);
        sub->show();
    }
    connect(LMDSpeedButton14, &QToolButton::clicked, this,
            [this] { ShowTableWindow(addressWindow_); });
    connect(LMDSpeedButton15, &QToolButton::clicked, this,
            [this] { ShowTableWindow(zoneWindow_); });
    connect(LMDSpeedButton16, &QToolButton::clicked, this,
            [this] { ShowTableWindow(deviceWindow_); });
    connect(LMDSpeedButton17, &QToolButton::clicked, this,
            [this] { ShowTableWindow(subPanelWindow_); });
}

std::vector<TableWindow*> TFMain::TableWindows() const {
    if (!addressWindow_) {
        return {};
    }
    return {addressWindow_, deviceWindow_, zoneWindow_, subPanelWindow_};
}

QMdiSubWindow* TFMain::FrameOf(TableWindow* window) const {
    return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
}

void TFMain::ShowTableWindow(TableWindow* window) {
    QMdiSubWindow* sub = FrameOf(window);
    if (!sub) {
        return;
    }
    if (sub->isMinimized()) {
        sub->showNormal();
    }
    sub->show();
    // A window placed outside the area (a settings file from a larger screen) comes back.
    WindowPlacement::KeepInView(sub);
    sub->raise();
    MdiArea->setActiveSubWindow(sub);
}

bool TFMain::FirstShow() {
    ControlBar2->ControlBar2Resize(ControlBar2->width());
    if (FirstShowDone == 0) {
        FirstShowDone = 1;
        commands_.LoadOptions(TableWindows());
        ApplyHints();
        if (!RunStartup()) {
            return false;
        }
    }
    show();
    // Now that the window has its frame and the area its size, the window is held to the
    // screen and the table windows to the area.
    WindowPlacement::KeepInView(this);
    for (TableWindow* window : TableWindows()) {
        WindowPlacement::KeepInView(FrameOf(window));
    }
    return true;
}

bool TFMain::RunStartup() {
    commands_.ReadPasswordFile();
    if (!commands_.CheckStartupPassword()) {
        return false;
    }
    commands_.StartupChoicePending = 1;
    if (!commands_.ChooseStartupProject()) {
        return false;
    }
    session_.TransferMode = 0;
    RefreshAfterTransfer(session_);
    SetClockRunning(session_.options.CzasKomp != 0);
    ApplyAutoColumns();
    ApplyPasswordMasking();
    ApplySendGetVisibility();
    RefreshSettingsControls();
    session_.project.ProjectChanged = false;
    return true;
}

void TFMain::RefreshSettingsControls() {
    const GlobalSettings& g = session_.project.globals;
    SettingsBar* bar = ControlBar2;
    refreshing_ = true;
    bar->DateTimePicker2->setDate(g.panelDate.isValid() ? g.panelDate : QDate::currentDate());
    bar->DateTimePicker1->setTime(g.panelTime.isValid() ? g.panelTime : QTime(0, 0));
    for (int field = 1; field <= 3; ++field) {
        bar->PasswordEditAt(field)->SetValue(field == 1   ? g.passwordLevel1
                                             : field == 2 ? g.passwordLevel2
                                                          : g.passwordLevel3);
    }
    for (int which = 0; which < 4; ++which) {
        bar->LimitPickerAt(which)->SetValue(g.Limit(which));
    }
    (g.staffPresent ? bar->RadioButton2 : bar->RadioButton1)->setChecked(true);
    (g.autoChange ? bar->RadioButton4 : bar->RadioButton3)->setChecked(true);
    bar->DateTimePicker8->setTime(g.autoChangeTime.isValid() ? g.autoChangeTime : QTime(0, 0));
    refreshing_ = false;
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
    const bool on = session_.options.WyswietlajPodpowiedzi != 0;
    hints_->SetEnabled(on);
    for (TableWindow* window : TableWindows()) {
        window->ApplyHints(on);
    }
}

void TFMain::ApplyPasswordMasking() {
    for (int field = 1; field <= 3; ++field) {
        ControlBar2->PasswordEditAt(field)->SetMasked(session_.options.MaskowanieHasel != 0);
    }
}

void TFMain::ApplySendGetVisibility() {
    const bool shown = session_.options.PokazWyPo != 0;
    SettingsBar* bar = ControlBar2;
    for (QWidget* button : std::initializer_list<QWidget*>{
             bar->LMDSpeedButton8, bar->LMDSpeedButton7, bar->LMDSpeedButton2, bar->LMDSpeedButton1,
             bar->LMDSpeedButton6, bar->LMDSpeedButton5}) {
        button->setVisible(shown);
    }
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
        CzasTimer->start();
    } else {
        CzasTimer->stop();
    }
}

void TFMain::CzasTimerTimer() {
    // Whole seconds: the picker never carries a fraction the panel cannot take.
    const QTime now = CurrentWholeSecond();
    if (ControlBar2->DateTimePicker1->time() != now) {
        ControlBar2->DateTimePicker1->setTime(now);
    }
}

void TFMain::ProfDateTimePicker1Change(int which) {
    LimitPicker* picker = ControlBar2->LimitPickerAt(which);
    picker->SetValue(SetTimeLimit(session_.project, which, picker->Value()));
}

void TFMain::MaskEdit1Change(int field, const QByteArray& value) {
    SetLevelPassword(session_.project, field, value);
}

void TFMain::CommitPendingEdits() {
    for (int which = 0; which < 4; ++which) {
        ControlBar2->LimitPickerAt(which)->CommitTyping();
    }
    // A cell typed into but not yet stored counts as a change before the project is
    // replaced, saved or left: the toolbar buttons take no focus, so nothing else posts it.
    for (TableWindow* window : TableWindows()) {
        window->PostPendingEdit();
    }
}

void TFMain::PanelCommand(int mode) {
    CommitPendingEdits();
    const SelectionKeeping keeping = mode == GetAll || mode == SendAll
                                         ? SelectionKeeping::AllFourWindows
                                         : SelectionKeeping::None;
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
    TFOkienko window(session_, this);
    window.Run();
}

void TFMain::closeEvent(QCloseEvent* event) {
    // FormCloseQuery: the options are written at every attempt, even one the user then
    // cancels in the save-changes question.
    CommitPendingEdits();
    commands_.SaveOptions(TableWindows());
    if (commands_.AskSaveChanges()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TFMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    ControlBar2->ControlBar2Resize(ControlBar2->width());
}

bool TFMain::eventFilter(QObject* watched, QEvent* event) {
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
