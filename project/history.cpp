/*
 * Keeps an undo and redo journal by comparing the project with a baseline copy. Clear takes a
 * baseline of every table's rows, by key, and of the global settings. Record compares the current
 * state with it into a Step of cell changes and globals before and after, then moves the baseline
 * forward. Undo and Redo lay a step's cells over the baseline rows and write whole rows back
 * through each table's store and view. UndoStep counts nested open steps: only the outermost
 * records when it closes, and Undo and Redo refuse while any step is open.
 */
#include "history.h"

#include "model.h"

#include <set>

namespace {

// The derived zone columns: they come with the step that caused them, and do not name it.
bool IsDerived(TableId table, int field) {
    // Derived columns are skipped when a step is named and when the rows to show are gathered, but
    // they are still restored.
    return (table == TableId::Tabela && field >= Tabela::nazwa_strefy &&
            field <= Tabela::blok_str) ||
           (table == TableId::Strefy && field == Strefy::zdef_str);
}

// "adresu 12", "strefy 3", "UW 11", "CP 2".
QString RowName(TableId table, qint32 key) {
    switch (table) {
    case TableId::Tabela:
        return QStringLiteral("adresu %1").arg(key);
    case TableId::Strefy:
        return QStringLiteral("strefy %1").arg(key);
    case TableId::MUW:
        return QStringLiteral("UW %1").arg(UwLabel(key));
    case TableId::CP:
        return QStringLiteral("CP %1").arg(key);
    }
    return {};
}

QString RowsName(TableId table) {
    switch (table) {
    case TableId::Tabela:
        return QStringLiteral("adresów");
    case TableId::Strefy:
        return QStringLiteral("stref");
    case TableId::MUW:
        return QStringLiteral("UW");
    case TableId::CP:
        return QStringLiteral("CP");
    }
    return {};
}

// What changed in a field, as the object of "zmiana": "nazwy", "strefy", "pola „Styki”".
QString FieldName(TableId table, int field) {
    // The name is matched by prefix, so every field starting "nazwa" is "nazwy". Unmatched fields
    // use their column title, then the raw schema name.
    const char* name = Describe(table).schema->fields[size_t(field)].name;
    const QByteArray n(name);
    if (n.startsWith("nazwa")) {
        return QStringLiteral("nazwy");
    }
    if (n == "nr_str") {
        return QStringLiteral("strefy");
    }
    if (n.startsWith("typ")) {
        return QStringLiteral("typu");
    }
    if (n.startsWith("blok")) {
        return QStringLiteral("blokady");
    }
    if (n == "zalaczanie") {
        return QStringLiteral("warunku załączenia");
    }
    if (n == "wylaczanie") {
        return QStringLiteral("warunku wyłączenia");
    }
    if (n == "czas_t_d") {
        return QStringLiteral("czasu T_D");
    }
    for (const ColumnDescription& c : Describe(table).columns) {
        if (c.field == field) {
            return QStringLiteral("pola „%1”").arg(c.title);
        }
    }
    return QStringLiteral("pola %1").arg(QString::fromLatin1(name));
}

} // namespace

History::History(Project& project) : project_(project) {}

QString History::UndoName() const {
    // position_ counts the steps applied: Undo takes the one before it and Redo the one at it.
    return CanUndo() ? steps_[position_ - 1].name : QString();
}

QString History::RedoName() const {
    return CanRedo() ? steps_[position_].name : QString();
}

History::Globals History::CurrentGlobals() const {
    const GlobalSettings& g = project_.globals;
    return {{g.TAR, g.TP, g.TS, g.TSA},
            {g.passwordLevel1, g.passwordLevel2, g.passwordLevel3},
            g.staffPresent,
            g.autoChange,
            g.autoChangeTime,
            g.staffSettingsAbsentFrom};
}

void History::ApplyGlobals(const Globals& globals) {
    GlobalSettings& g = project_.globals;
    g.TAR = globals.limits[0];
    g.TP = globals.limits[1];
    g.TS = globals.limits[2];
    g.TSA = globals.limits[3];
    g.passwordLevel1 = globals.passwords[0];
    g.passwordLevel2 = globals.passwords[1];
    g.passwordLevel3 = globals.passwords[2];
    g.staffPresent = globals.staffPresent;
    g.autoChange = globals.autoChange;
    g.autoChangeTime = globals.autoChangeTime;
    g.staffSettingsAbsentFrom = globals.staffSettingsAbsentFrom;
}

void History::TakeBaseline() {
    for (TableId table : kAllTables) {
        Rows& rows = baseline_[size_t(table)];
        rows.clear();
        const int keyField = Describe(table).KeyField();
        project_.Table(table).ForEachRowInOrder(
            [&](const Row& row) { rows.emplace(row[size_t(keyField)].number, row); });
    }
    baselineGlobals_ = CurrentGlobals();
}

void History::Clear() {
    steps_.clear();
    position_ = 0;
    // With unsaved changes at this point, no position matches the saved state, so Undo and Redo
    // cannot clear the changed flag.
    savedPosition_ = project_.ProjectChanged ? -1 : 0;
    lastMergeable_ = false;
    TakeBaseline();
    emit Changed();
}

void History::NoteSavedState() {
    // Unchanged means the project is as it was saved (or loaded): at the present step.
    if (!project_.ProjectChanged) {
        savedPosition_ = long(position_);
    }
}

void History::Record(const QString& name, bool mergeable) {
    Step step;
    bool rowsMatch = true;
    for (TableId table : kAllTables) {
        const Rows& before = baseline_[size_t(table)];
        const int keyField = Describe(table).KeyField();
        size_t seen = 0;
        project_.Table(table).ForEachRowInOrder([&](const Row& row) {
            const qint32 key = row[size_t(keyField)].number;
            const auto it = before.find(key);
            ++seen;
            // A key with no baseline row, or a row of another length, means the table changed
            // shape rather than cells.
            if (it == before.end() || it->second.size() != row.size()) {
                rowsMatch = false;
                return;
            }
            for (size_t f = 0; f < row.size(); ++f) {
                if (!(it->second[f] == row[f])) {
                    step.cells.push_back({table, key, int(f), it->second[f], row[f]});
                }
            }
        });
        // Fewer rows than the baseline holds means rows were removed.
        rowsMatch = rowsMatch && seen == before.size();
    }
    if (!rowsMatch) {
        // Rows came or went (a table rebuilt outside the history): there is no journal of
        // that, so the steps before it cannot be taken back any more.
        Clear();
        return;
    }
    const Globals globals = CurrentGlobals();
    if (!(globals == baselineGlobals_)) {
        step.globalsBefore = baselineGlobals_;
        step.globalsAfter = globals;
    }
    // With nothing changed there is no step: the redo steps stay and lastMergeable_ keeps its
    // value.
    if (step.cells.empty() && !step.globalsAfter) {
        return;
    }
    for (const CellChange& c : step.cells) {
        // The baseline moves forward so that the next Record compares from here.
        baseline_[size_t(c.table)][c.key][size_t(c.field)] = c.after;
    }
    baselineGlobals_ = globals;
    step.name = name.isEmpty() ? NameOf(step) : name;

    steps_.resize(position_); // what was undone cannot be redone after a new step
    // When the saved state was among the redo steps dropped, no position reaches it any more.
    if (savedPosition_ > long(position_)) {
        savedPosition_ = -1;
    }
    // Only steps that change globals alone, have the same name and are both mergeable fold
    // together, and never into the step at the saved position. Typing a TAR limit of 05:00 and
    // then 05:10 leaves one step from the first value before to 05:10.
    const bool merge = mergeable && lastMergeable_ && !steps_.empty() &&
                       steps_.back().name == step.name && step.cells.empty() &&
                       steps_.back().cells.empty() && savedPosition_ != long(position_);
    if (merge) {
        steps_.back().globalsAfter = step.globalsAfter;
    } else {
        steps_.push_back(std::move(step));
        position_ = steps_.size();
    }
    lastMergeable_ = mergeable;
    emit Changed();
}

QString History::NameOf(const Step& step) const {
    // One field of one row gives "zmiana nazwy adresu 12", several fields of it "zmiana adresu
    // 12", several rows of one table "zmiana adresów", anything else "zmiana projektu". A step
    // with only globals has no rows and so gets the last name.
    std::set<std::pair<int, qint32>> rows;
    std::set<int> fields;
    TableId table = TableId::Tabela;
    for (const CellChange& c : step.cells) {
        if (IsDerived(c.table, c.field)) {
            continue;
        }
        rows.insert({int(c.table), c.key});
        fields.insert(c.field);
        // The table of the last non-derived cell is used only when every row belongs to one table.
        table = c.table;
    }
    if (rows.size() == 1) {
        return fields.size() == 1
                   ? QStringLiteral("zmiana %1 %2")
                         .arg(FieldName(table, *fields.begin()),
                              RowName(table, rows.begin()->second))
                   : QStringLiteral("zmiana %1").arg(RowName(table, rows.begin()->second));
    }
    std::set<int> tables;
    for (const auto& row : rows) {
        tables.insert(row.first);
    }
    if (tables.size() == 1) {
        return QStringLiteral("zmiana %1").arg(RowsName(table));
    }
    return QStringLiteral("zmiana projektu");
}

void History::Apply(const Step& step, bool undo) {
    // The rows of each table, written back whole with every changed field at once, and
    // the rows whose own fields changed (not only the columns derived from another table).
    std::array<std::map<qint32, Row>, 4> rows;
    std::array<std::vector<qint32>, 4> changedKeys;
    for (const CellChange& c : step.cells) {
        if (!IsDerived(c.table, c.field)) {
            auto& keys = changedKeys[size_t(c.table)];
            // Only neighbouring duplicates are dropped; Record adds a row's cells together, so
            // each key appears once.
            if (keys.empty() || keys.back() != c.key) {
                keys.push_back(c.key);
            }
        }
        auto& table = rows[size_t(c.table)];
        auto it = table.find(c.key);
        if (it == table.end()) {
            // A row starts from its baseline, so every change to it lands before the single
            // WriteRow.
            it = table.emplace(c.key, baseline_[size_t(c.table)][c.key]).first;
        }
        it->second[size_t(c.field)] = undo ? c.before : c.after;
    }
    for (TableId id : kAllTables) {
        if (rows[size_t(id)].empty()) {
            continue;
        }
        TableStore& store = project_.Table(id);
        TableView& view = project_.View(id);
        // The grid's place is saved before the rows are rewritten and handed back to
        // ShowRewrittenRows.
        const TableView::GridPosition place = view.SaveGridPosition();
        store.DisableControls();
        for (const auto& [key, row] : rows[size_t(id)]) {
            store.WriteRow(key, row);
            // The baseline follows each row written, so the next Record does not take the replay
            // for a new edit.
            baseline_[size_t(id)][key] = row;
        }
        store.EnableControls();
        view.ShowRewrittenRows(changedKeys[size_t(id)], place);
        view.UpdateGridEnabled();
    }
    const auto& globals = undo ? step.globalsBefore : step.globalsAfter;
    if (globals) {
        ApplyGlobals(*globals);
        baselineGlobals_ = *globals;
    }
}

bool History::Undo() {
    if (!CanUndo() || openSteps_ > 0) {
        return false;
    }
    NoteSavedState();
    --position_;
    Apply(steps_[position_], true);
    // Saved at step 3: undoing to 2 marks the project changed, and redoing to 3 clears the mark.
    project_.ProjectChanged = long(position_) != savedPosition_;
    // This keeps the next edit from merging into the step before the one undone.
    lastMergeable_ = false;
    emit Changed();
    return true;
}

bool History::Redo() {
    if (!CanRedo() || openSteps_ > 0) {
        return false;
    }
    NoteSavedState();
    Apply(steps_[position_], false);
    ++position_;
    project_.ProjectChanged = long(position_) != savedPosition_;
    lastMergeable_ = false;
    emit Changed();
    return true;
}

UndoStep::UndoStep(Project& project, QString name, bool mergeable)
    : history_(project.history), name_(std::move(name)), mergeable_(mergeable) {
    // Nested steps record nothing of their own: the outermost one records every change made inside
    // it under its own name and mergeability.
    if (history_.openSteps_++ == 0) {
        history_.NoteSavedState();
    }
}

UndoStep::~UndoStep() {
    if (--history_.openSteps_ == 0) {
        history_.Record(name_, mergeable_);
    }
}
