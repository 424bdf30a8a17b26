#include "tfmuw.h"

#include "delaytext.h"
#include "model.h"
#include "tabledescription.h"
#include "tdedit.h"
#include "tfmuwedit.h"
#include "timetext.h"
#include "typedpicklist.h"

namespace {

// How each grid column edits its field, left to right. "Styki", T_D and the switching
// elements bring their own editors.
constexpr ColumnKind kKinds[] = {
    ColumnKind::ReadOnly, // "Nr UW"
    ColumnKind::Text,     // "Nazwa UW"
    ColumnKind::CheckBox, // "W systemie"
    ColumnKind::Custom,   // "Styki"
    ColumnKind::PickList, // "Załączanie"
    ColumnKind::PickList, // "Wyłączanie"
    ColumnKind::Custom,   // "T_D"
    ColumnKind::CheckBox, // "Wył STOP 1 min"
    ColumnKind::Custom,   // "El z-w UW 1" to "El z-w UW 4"
    ColumnKind::Custom,   ColumnKind::Custom, ColumnKind::Custom,
    ColumnKind::CheckBox, // "Test pętli"
};

constexpr int kTdColumn = 6;

} // namespace

TFMUW::TFMUW(Session& session, QWidget* parent) : TableWindow(session, TableId::MUW, parent) {
    setWindowTitle(Describe(TableId::MUW).caption);
    Design d = DescribedDesign();
    for (size_t c = 0; c < d.columns.size() && c < std::size(kKinds); ++c) {
        d.columns[c].kind = kKinds[c];
    }
    d.filterOffsets = {39, 104};
    d.filterMinimumWidth = 188;
    d.getAll.hint = QStringLiteral("Pobierz wszystkie MUW");
    d.sendAll.hint = QStringLiteral("Wyślij wszystkie MUW");
    d.getSelected.hint = QStringLiteral("Pobierz zaznaczone MUW");
    d.sendSelected.hint = QStringLiteral("Wyślij zaznaczone MUW");
    d.selectionsKept = {TableId::MUW};
    d.updateAfterPost = UpdateAfterPost::WhenPosted;
    Build(std::move(d));
    Store().SetAfterPost([this] { MUWAfterPost(); });
}

TFMUW::~TFMUW() {
    // The table outlives the window: its hook goes back to the project's own.
    Project* project = &project_;
    Store().SetAfterPost([project] { project->MUWAfterPost(); });
}

void TFMUW::MUWAfterPost() {
    project_.MUWAfterPost();
    if (!afterPostGuard_) {
        return;
    }
    afterPostGuard_ = false;
    TableStore& muw = Store();
    // The store's before-post hook has normally forced the values already; this only
    // catches a row that reached the table some other way.
    const auto number = muw.AsInteger(MUW::nr_uw);
    const auto switchOn = number ? FixedSwitchOn(*number) : std::nullopt;
    if (switchOn && (muw.AsInteger(MUW::zalaczanie) != *switchOn ||
                     muw.AsInteger(MUW::styki) != 0 || muw.AsInteger(MUW::wylaczanie) != 1)) {
        muw.Edit();
        ApplyFixedOutputs(muw);
        muw.Post();
    }
    afterPostGuard_ = true;
}

// ---- T_D --------------------------------------------------------------------------

QString TFMUW::MUWczas_t_dGetText(const QModelIndex& index) const {
    if (Model()->rowCount() == 0) {
        return {};
    }
    const auto msecs = TimeText::Parse(Model()->StoredText(index.row(), MUW::czas_t_d));
    return msecs ? DelayText::Format(*msecs) : QString();
}

void TFMUW::MUWczas_t_dSetText(const QModelIndex& index, const QString& editorText) {
    const int msecs = DelayText::FromEditorText(editorText);
    if (TimeText::Parse(Model()->StoredText(index.row(), MUW::czas_t_d)) != msecs) {
        Model()->setData(index, msecs, Qt::EditRole);
    }
}

// ---- cell editors -----------------------------------------------------------------

QWidget* TFMUW::CreateCellEditor(int column, QWidget* parent) {
    const GridColumn& c = Model()->Column(column);
    if (c.kind != ColumnKind::Custom) {
        return TableWindow::CreateCellEditor(column, parent);
    }
    if (column == kTdColumn) {
        auto* edit = new TdEdit(parent);
        edit->setFrame(false);
        return edit;
    }
    auto* list = new TypedPickList(TableId::MUW, c.field, parent);
    list->SetKeyFilter(FiltersTypedCharacters());
    list->setAccessibleName(c.title);
    return list;
}

void TFMUW::SetCellEditorData(QWidget* editor, const QModelIndex& index) {
    if (auto* edit = qobject_cast<TdEdit*>(editor)) {
        edit->setText(MUWczas_t_dGetText(index));
        edit->selectAll();
    } else if (auto* list = qobject_cast<TypedPickList*>(editor)) {
        list->SetStored(QString::fromLatin1(index.data(TableModel::StoredTextRole).toByteArray()));
    } else {
        TableWindow::SetCellEditorData(editor, index);
    }
}

void TFMUW::SetCellModelData(QWidget* editor, const QModelIndex& index) {
    if (auto* edit = qobject_cast<TdEdit*>(editor)) {
        MUWczas_t_dSetText(index, edit->displayText());
    } else if (auto* list = qobject_cast<TypedPickList*>(editor)) {
        // Only an entry of the list reaches the table; anything else leaves the cell as
        // it was.
        const auto code = list->Code();
        if (code && Model()->IntegerValue(index.row(), Model()->FieldOf(index.column())) != *code) {
            Model()->setData(index, *code, Qt::EditRole);
        }
    } else {
        TableWindow::SetCellModelData(editor, index);
    }
}

// ---- colours and bulk edit --------------------------------------------------------

bool TFMUW::IsGreyed(int column, int row) const {
    // "Styki", "Załączanie" and "Wyłączanie" of the fixed outputs.
    if (column < 3 || column > 5) {
        return false;
    }
    const auto number = Value(row, MUW::nr_uw);
    return number && FixedSwitchOn(*number).has_value();
}

TableWindow::ValueColour TFMUW::ValueRule(int column, int row) const {
    switch (column) {
    case 2:
        if (const auto v = Value(row, MUW::w_systemie)) {
            return *v != 0 ? ValueColour::On : ValueColour::Off;
        }
        break;
    case 7:
    case 12:
        if (const auto v = Value(row, Model()->FieldOf(column)); v && *v != 0) {
            return ValueColour::Off;
        }
        break;
    }
    return ValueColour::Keep;
}

void TFMUW::OpenBulkEdit() {
    TFMUWEdit dialog(*this);
    dialog.exec();
}
