/*
 * Offers the serial ports in an editable combo over a model with one row per port, describes the
 * port in the box in Info, and runs a search for the panel whose outcome goes into ProbeReport.
 * FillList reloads ports_ and rebuilds the model, then shows the info; ShowInfo also runs 250 ms
 * after typing pauses and at once when the chosen row changes. StartSearch refreshes the list,
 * copies it into searched_ and hands it to the PortProbe; its Finished signal leads to SearchDone,
 * which picks the answering port, writes the report and emits SearchFinished. Indexes found in
 * ports_ are used as combo row indexes, so ports_ and the model must match row for row.
 */
#include "portbox.h"

#include "portprobe.h"
#include "portsystem.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

// The model's column order; kColumns is their count, used to size the popup, and kPort is the
// column shown in the edit field.
enum Column { kPort, kDevice, kDescription, kState, kColumns };

// Joins the parts of the first line of Info.
const QString kSeparator = QStringLiteral(" – ");

} // namespace

PortBox::PortBox(const PortSystem& system, const QString& currentPort, QWidget* parent)
    : QWidget(parent), system_(system) {
    model_ = new QStandardItemModel(this);
    Combo = new QComboBox(this);
    Combo->setEditable(true);
    Combo->setInsertPolicy(QComboBox::NoInsert);
    // A typed path must stay as typed: no completion that would finish it for the user.
    Combo->setCompleter(nullptr);
    Combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Combo->setMinimumContentsLength(40);
    // A tree view as the popup shows all four columns of a row, not just the port.
    auto* view = new QTreeView(Combo);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setAccessibleName(QStringLiteral("Porty szeregowe"));
    Combo->setModel(model_);
    Combo->setView(view);
    // currentText and the edit field come from the Port column.
    Combo->setModelColumn(kPort);

    Detect = new QPushButton(QStringLiteral("Wykryj centralę"), this);
    Detect->setToolTip(QStringLiteral("Pyta każdy wolny port o datę i czas centrali i wybiera "
                                      "port, na którym centrala odpowiada"));
    // Enter presses it while it has the focus, as it does the dialog's own buttons.
    Detect->setAutoDefault(true);

    // Read out by their text; what they are for is their description. Paths and commands
    // in them can be selected and copied.
    auto note = [this](const QString& name, const QString& role) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        // Plain text: port names and advice are never read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setAccessibleDescription(role);
        return label;
    };
    Info = note(QStringLiteral("PortInfo"), QStringLiteral("Wybrany port"));
    ProbeReport = note(QStringLiteral("ProbeReport"), QStringLiteral("Wynik wykrywania centrali"));
    // Hidden until a search starts.
    ProbeReport->hide();

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Combo, 0, 0);
    layout->addWidget(Detect, 0, 1);
    layout->addWidget(Info, 1, 0, 1, 2);
    layout->addWidget(ProbeReport, 2, 0, 1, 2);
    layout->setColumnStretch(0, 1);

    // Runs before the signals below are connected, so the first fill starts no timer and writes
    // Info directly.
    FillList(currentPort);

    // What a typed port is: looked at once the typing pauses, not at every key.
    infoDelay_ = new QTimer(this);
    infoDelay_->setSingleShot(true);
    infoDelay_->setInterval(250);
    connect(infoDelay_, &QTimer::timeout, this, &PortBox::ShowInfo);
    // Each edit restarts the single-shot timer, so ShowInfo runs once, 250 ms after the last key.
    connect(Combo, &QComboBox::editTextChanged, infoDelay_, qOverload<>(&QTimer::start));
    connect(Combo, &QComboBox::currentIndexChanged, this, &PortBox::ShowInfo);

    // Connected before the button, so a search's end always reaches SearchDone.
    probe_ = new PortProbe(system_, this);
    connect(probe_, &PortProbe::Finished, this, &PortBox::SearchDone);
    connect(Detect, &QPushButton::clicked, this, &PortBox::StartSearch);
}

PortBox::~PortBox() = default;

bool PortBox::Searching() const {
    return probe_->Running();
}

QString PortBox::ChosenPort() const {
    return StablePortName(system_, Combo->currentText().trimmed());
}

void PortBox::FillList(const QString& text) {
    // ports_ is replaced before the model so the rows built below match it.
    ports_ = ListPorts(system_, text);
    // Clearing and refilling the model would fire currentIndexChanged and editTextChanged; they
    // are blocked and ShowInfo is called once at the end instead.
    const QSignalBlocker quiet(Combo);
    // clear also drops the header labels, so they are set again.
    model_->clear();
    model_->setHorizontalHeaderLabels({QStringLiteral("Port"), QStringLiteral("Urządzenie"),
                                       QStringLiteral("Opis"), QStringLiteral("Stan")});
    for (const PortEntry& port : ports_) {
        QList<QStandardItem*> row;
        // The device cell is left empty when it equals the option, so a port named by its device
        // is not shown twice; every cell of the row carries the advice, one line each, as its
        // tooltip.
        for (const QString& cell :
             {port.option, port.device == port.option ? QString() : port.device,
              PortDescription(port), PortStateText(port)}) {
            auto* item = new QStandardItem(cell);
            item->setEditable(false);
            if (!port.advice.isEmpty()) {
                item->setToolTip(port.advice.join(QLatin1Char('\n')));
            }
            row << item;
        }
        model_->appendRow(row);
    }
    // An adapter given by its device ("/dev/ttyUSB0" from an older settings file) shows as
    // the stable name it will be stored under; any other text stays as it was given.
    const qsizetype current = IndexOfPort(ports_, text, system_);
    // A found row is selected only when its option is the text itself or it is a USB adapter;
    // otherwise no row is current and the text is put back as given.
    if (current >= 0 &&
        (ports_[current].option == text || ports_[current].kind == PortKind::UsbAdapter)) {
        Combo->setCurrentIndex(int(current));
    } else {
        Combo->setCurrentIndex(-1);
        Combo->setEditText(text);
    }
    // The list opens wide enough for every column.
    auto* view = static_cast<QTreeView*>(Combo->view());
    int width = 0;
    for (int c = 0; c < kColumns; ++c) {
        view->resizeColumnToContents(c);
        width += view->columnWidth(c);
    }
    // The popup's width is the sum of the fitted columns plus a scroll bar and 24 pixels.
    view->setMinimumWidth(width + view->verticalScrollBar()->sizeHint().width() + 24);
    ShowInfo();
}

void PortBox::ShowInfo() {
    const QString text = Combo->currentText().trimmed();
    if (text.isEmpty()) {
        Info->setText(QStringLiteral("Nie wybrano portu."));
        return;
    }
    const qsizetype index = IndexOfPort(ports_, text, system_);
    // Text that is no listed port is described on its own through DescribePort.
    const PortEntry port = index >= 0 ? ports_[index] : DescribePort(system_, text);
    QStringList first;
    if (!port.device.isEmpty() && port.device != text) {
        first << port.device;
    }
    if (const QString description = PortDescription(port); !description.isEmpty()) {
        first << description;
    }
    first << PortStateText(port);
    QStringList lines{first.join(kSeparator)};
    lines << port.advice;
    // The note appears only when the name to be stored differs from the text in the box.
    if (const QString stable = ChosenPort(); stable != text) {
        lines << QStringLiteral("Zostanie zapisany jako %1: ta nazwa nie zmienia się po "
                                "ponownym podłączeniu przejściówki.")
                     .arg(stable);
    }
    Info->setText(lines.join(QLatin1Char('\n')));
}

void PortBox::StartSearch() {
    // A click or Enter while a search runs starts nothing.
    if (probe_->Running()) {
        return;
    }
    // The ports as they are now: an adapter may have been plugged in since.
    FillList(Combo->currentText().trimmed());
    // searched_ keeps the list that was probed, for the adapter check in SearchDone.
    searched_ = ports_;
    ProbeReport->setText(QStringLiteral("Szukanie centrali na portach…"));
    ProbeReport->show();
    probe_->Start(searched_);
}

void PortBox::SearchDone() {
    const QList<ProbeResult>& results = probe_->Results();
    // A negative index means no port answered.
    const qsizetype found = AnsweringPort(results);
    QStringList lines;
    if (found >= 0) {
        lines << QStringLiteral("Centrala odpowiada na porcie %1; wybrano ten port.")
                     .arg(results[found].option);
        const qsizetype index = IndexOfPort(ports_, results[found].option, system_);
        // The answering port is chosen by its row when listed, else written into the box as text.
        if (index >= 0) {
            Combo->setCurrentIndex(int(index));
        } else {
            Combo->setEditText(results[found].option);
        }
        ShowInfo();
    } else {
        lines << QStringLiteral("Centrala nie odpowiedziała na żadnym porcie.");
        const bool adapter =
            std::any_of(searched_.begin(), searched_.end(),
                        [](const PortEntry& p) { return p.kind == PortKind::UsbAdapter; });
        // The advice on a missing adapter is added only when none of the searched ports was a USB
        // adapter.
        if (!adapter) {
            lines << MissingAdapterAdvice(system_);
        }
    }
    // Every probed port gets a line with its outcome; no results means there was nothing to probe.
    if (results.isEmpty()) {
        lines << QStringLiteral("Nie ma żadnego portu do sprawdzenia.");
    } else {
        lines << QStringLiteral("Sprawdzone porty:");
        for (const ProbeResult& result : results) {
            lines << QStringLiteral("%1: %2").arg(result.option, ProbeResultText(result));
        }
    }
    ProbeReport->setText(lines.join(QLatin1Char('\n')));
    emit SearchFinished(found >= 0);
}
