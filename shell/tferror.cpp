#include "tferror.h"

#include "session.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TFError::TFError(int errorKind, const QString& caption, QWidget* parent, const QString& detail)
    : ShellDialog(parent, Frame::NoTitleButtons, false) {
    setWindowTitle(caption);
    Label1 = new QLabel(ErrorMessage(errorKind), this);
    // The designed text area, widened to hold the message's first line on one line where the
    // screen font needs more room; the advice below it wraps.
    const QString firstLine = Label1->text().section(QLatin1Char('\n'), 0, 0);
    Label1->setMinimumSize(std::max(300, Label1->fontMetrics().horizontalAdvance(firstLine) + 2),
                           50);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label1->setVisible(!Label1->text().isEmpty());
    // The message keeps its words; the cause stands apart below it, and can be selected
    // and copied (a path, a group name) into a report or a terminal.
    Label2 = new QLabel(detail, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label2->setTextFormat(Qt::PlainText);
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2->setMinimumWidth(Label1->minimumWidth());
    // A screen reader reads the label's own text (the path, the reason); a name set here
    // would take its place.
    Label2->setAccessibleDescription(QStringLiteral("Szczegóły błędu"));
    Label2->setVisible(!detail.isEmpty());
    Button1 = DialogStyle::AnswerButton(QStringLiteral("OK"), DialogStyle::kMaroon, this);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
