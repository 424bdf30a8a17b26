/*
 * Holds the project's four table stores with their view state and global settings, and the rules
 * that fill and keep them. The constructor gives each table a store-only view and makes four of
 * Tabela's columns read-only. It also hooks posts: a post to Tabela or Strefy propagates zone info
 * inside one undo step while the other table's window keeps its selection, and MUW and CP posts
 * mark the project changed. EditHooksGuard turns the Tabela and Strefy propagation off while the
 * program writes rows itself, and NewProject rebuilds every table under such a guard before
 * propagating once.
 */
#include "model.h"

#include "propagation.h"

#include <QDateTime>

// ---- settings and view state --------------------------------------------------------

QTime& GlobalSettings::Limit(int which) {
    // Any index other than 0, 1 or 2, negative ones included, gives TSA.
    switch (which) {
    case 0:
        return TAR;
    case 1:
        return TP;
    case 2:
        return TS;
    default:
        return TSA;
    }
}

const QTime& GlobalSettings::Limit(int which) const {
    return const_cast<GlobalSettings*>(this)->Limit(which);
}

QByteArray& GlobalSettings::Password(int level) {
    // Level 2 gives passwordLevel1, 3 gives passwordLevel2, and any other level, not only 4, gives
    // passwordLevel3.
    switch (level) {
    case 2:
        return passwordLevel1;
    case 3:
        return passwordLevel2;
    default:
        return passwordLevel3;
    }
}

const QByteArray& GlobalSettings::Password(int level) const {
    return const_cast<GlobalSettings*>(this)->Password(level);
}

int& ViewState::Filter(TableId table) {
    // Describe gives, per table, a pointer to the ViewState member holding its filter choice; ->*
    // picks that member out of this object.
    return this->*Describe(table).filterChoice;
}

int ViewState::Filter(TableId table) const {
    return this->*Describe(table).filterChoice;
}

int& ViewState::SortColumn(TableId table) {
    return this->*Describe(table).sortColumn;
}

int ViewState::SortColumn(TableId table) const {
    return this->*Describe(table).sortColumn;
}

// ---- project ------------------------------------------------------------------------

Project::Project() {
    for (TableId table : kAllTables) {
        // These store-only views are what View falls back to while no window of a table is
        // registered.
        builtInViews_[size_t(table)].reset(new TableView(*this, table, TableView::BuiltIn{}));
    }
    Tabela.SetReadOnly(Tabela::nazwa_strefy, true);
    Tabela.SetReadOnly(Tabela::typ_str, true);
    Tabela.SetReadOnly(Tabela::zdef_str, true);
    Tabela.SetReadOnly(Tabela::blok_str, true);
    Tabela.SetAfterPost([this] { TabelaAfterPost(); });
    Strefy.SetAfterPost([this] { StrefyAfterPost(); });
    MUW.SetBeforePost([this] { ApplyFixedOutputs(MUW); });
    MUW.SetAfterPost([this] { MUWAfterPost(); });
    CP.SetAfterPost([this] { CPAfterPost(); });
    // Runs last, once the hooks and built-in views exist, since it posts rows into every table and
    // applies the view state.
    NewProject(*this);
}

Project::~Project() = default;

TableStore& Project::Table(TableId table) {
    return this->*Describe(table).store;
}

const TableStore& Project::Table(TableId table) const {
    return this->*Describe(table).store;
}

TableView& Project::View(TableId table) const {
    const auto& windows = windows_[size_t(table)];
    // The most recently registered view wins; when that window goes, the one registered before it
    // serves again.
    return windows.empty() ? *builtInViews_[size_t(table)] : *windows.back();
}

void Project::RegisterView(TableView& view) {
    windows_[size_t(view.Table())].push_back(&view);
}

void Project::UnregisterView(TableView& view) {
    auto& windows = windows_[size_t(view.Table())];
    // std::erase drops every occurrence of the pointer, so a view registered twice is fully
    // removed.
    std::erase(windows, &view);
}

EditHooksGuard::EditHooksGuard(Project& project, AtEnd atEnd)
    : project_(project), previous_(project.EditHooksEnabled), atEnd_(atEnd) {
    // The count of live guards lets the destructor tell whether it is the outermost one.
    ++project_.hooksGuards_;
    project_.EditHooksEnabled = false;
}

EditHooksGuard::~EditHooksGuard() {
    const bool outermost = --project_.hooksGuards_ == 0;
    // Example: an outer On guard finds hooks on, and an inner Previous guard finds them off and
    // restores off. When the outer guard ends, the count reaches 0 and the hooks become on. A
    // Previous guard, or an On guard that is not outermost, gives back the value it found.
    project_.EditHooksEnabled = atEnd_ == AtEnd::On && outermost ? true : previous_;
}

void Project::TabelaAfterPost() {
    // Off under an EditHooksGuard: then there is no undo step, no propagation and no change mark
    // from this post.
    if (!EditHooksEnabled) {
        return;
    }
    // The step stays open until the function returns, so the rows PropagateZoneInfo rewrites are
    // undone together with the edit.
    UndoStep step(*this); // the edit with its propagation
    // The propagation rewrites Strefy rows; the selection in the Strefy window is saved before and
    // restored after it.
    View(TableId::Strefy).SaveSelection();
    PropagateZoneInfo(*this);
    View(TableId::Strefy).RestoreSelection();
    ProjectChanged = true;
}

void Project::StrefyAfterPost() {
    if (!EditHooksEnabled) {
        return;
    }
    UndoStep step(*this);
    View(TableId::Tabela).SaveSelection();
    PropagateZoneInfo(*this);
    View(TableId::Tabela).RestoreSelection();
    ProjectChanged = true;
}

// The fixed switching values are forced before the row is stored (see the MUW
// before-post hook), so that they also hold for a row that the filter hides after the
// post; what remains here is marking the change.
void Project::MUWAfterPost() {
    // The program's own rewrites (new, load, transfers) are no steps of the user's.
    std::optional<UndoStep> step;
    // Unlike the Tabela and Strefy hooks, ProjectChanged is set here even while hooks are off, for
    // the program's own rewrites too.
    if (EditHooksEnabled) {
        step.emplace(*this);
    }
    ProjectChanged = true;
}

void Project::CPAfterPost() {
    std::optional<UndoStep> step;
    if (EditHooksEnabled) {
        step.emplace(*this);
    }
    ProjectChanged = true;
}

// ---- rules --------------------------------------------------------------------------

UwPlace UwPlaceOf(int nr_uw) {
    // Groups of four: nr 1 gives group 0, position 1 ("01"); nr 5 gives group 1, position 1
    // ("11"); nr 16 gives group 3, position 4 ("34").
    const int group = (nr_uw - 1) / 4;
    return {group, nr_uw - 4 * group};
}

QString UwLabel(int nr_uw) {
    const UwPlace place = UwPlaceOf(nr_uw);
    return QString::number(place.group) + QString::number(place.position);
}

std::optional<int> FixedSwitchOn(int nr_uw) {
    const UwPlace place = UwPlaceOf(nr_uw);
    // Numbers 1 to 4 (group 0) and positions 3 and 4 have no fixed condition; nr 5 ("11") gives 2
    // and nr 6 ("12") gives 5.
    if (place.group >= 1 && place.position == 1) {
        return 2; // "alarm 2-go stopna"
    }
    if (place.group >= 1 && place.position == 2) {
        return 5; // "awaria"
    }
    return std::nullopt;
}

void ApplyFixedOutputs(TableStore& muw) {
    const auto number = muw.AsInteger(MUW::nr_uw);
    // A row whose nr_uw gives no integer is left as it is.
    if (!number) {
        return;
    }
    if (const auto switchOn = FixedSwitchOn(*number)) {
        muw.SetInteger(MUW::zalaczanie, *switchOn);
        muw.SetInteger(MUW::styki, 0);      // "NO"
        muw.SetInteger(MUW::wylaczanie, 1); // "koniec waruknu załączenia"
    }
}

QTime NormaliseTimeLimit(const QTime& value) {
    const int hours = value.hour();
    int minutes = value.minute();
    int seconds = value.second();
    const int msecs = value.msec();
    // Seconds ending in 1 go up to the next ten, all others down: 21 gives 30, 37 gives 30, 55
    // gives 50. 51 would give 60 and so becomes 0 in the same minute. Minutes of 40 become 0 and
    // above 40 become 39; hours and milliseconds are kept.
    const int r = seconds % 10;
    seconds = r == 1 ? seconds + 9 : seconds - r;
    if (seconds > 50) {
        seconds = 0; // no carry into the minutes
    }
    if (minutes == 40) {
        minutes = 0;
    } else if (minutes > 40) {
        minutes = 39;
    }
    return QTime(hours, minutes, seconds, msecs);
}

QTime CurrentWholeSecond() {
    // QTime built from hour, minute and second only, so the milliseconds are 0.
    const QTime now = SystemNow().time();
    return QTime(now.hour(), now.minute(), now.second());
}

namespace {

QByteArray NumberedName(const char* prefix, int number, int digits) {
    // NumberedName("ADRES NR ", 7, 3) gives "ADRES NR 007"; a number with more digits than asked
    // is kept whole, not cut.
    return prefix + QByteArray::number(number).rightJustified(digits, '0');
}

// Removes all rows of a table and inserts the complete set again, detached from its grid.
template <typename Fill> void RebuildTable(TableStore& store, int rows, Fill fill) {
    // Grids stay detached for the whole rebuild and the filter is lifted before Empty and the
    // inserts; the cursor is left on the first row.
    store.DisableControls();
    store.SetFiltered(false);
    store.Empty();
    for (int i = 0; i < rows; ++i) {
        store.Insert();
        fill(store, i);
        store.Post();
    }
    store.First();
    store.EnableControls();
}

} // namespace

void NewProject(Project& project) {
    GlobalSettings& g = project.globals;
    // The panel clock is set to run with the computer's clock again.
    g.panelClock.FollowComputer();
    g.TAR = QTime(0, 0, 40);
    g.TP = QTime(0, 0, 40);
    g.TS = QTime(0, 1, 30);
    g.TSA = QTime(0, 2, 0);
    g.passwordLevel1 = project.defaults.passwordLevel1;
    g.passwordLevel2 = project.defaults.passwordLevel2;
    g.passwordLevel3 = project.defaults.passwordLevel3;
    g.staffPresent = false;
    g.autoChange = false;
    g.autoChangeTime = QTime(0, 0, 0);
    g.staffSettingsAbsentFrom.reset();
    project.lastComparison.Clear();
    for (TableId table : kAllTables) {
        project.view.SortColumn(table) = 0;
    }

    // The rows are the program's own: no hook runs until the project stands complete.
    EditHooksGuard quiet(project, EditHooksGuard::AtEnd::On);

    // MUW rows are numbered from 1 and named by their label: nr 6 is "URZ WY NR 12".
    // ApplyFixedOutputs comes after the zeroing, so the fixed devices get their values over the
    // zeros.
    RebuildTable(project.MUW, MUW::kRows, [](TableStore& t, int i) {
        const int nr = i + 1;
        t.SetInteger(MUW::nr_uw, nr);
        t.SetText(MUW::nazwa_uw, "URZ WY NR " + UwLabel(nr).toLatin1());
        for (int f :
             {MUW::w_systemie, MUW::zalaczanie, MUW::wylaczanie, MUW::test_petli, MUW::el_zal_1,
              MUW::el_zal_2, MUW::el_zal_3, MUW::el_zal_4, MUW::styki, MUW::wyl_stop}) {
            t.SetInteger(f, 0);
        }
        t.SetTime(MUW::czas_t_d, 0);
        ApplyFixedOutputs(t);
    });
    RebuildTable(project.Strefy, Strefy::kRows, [](TableStore& t, int i) {
        const int nr = i + 1;
        t.SetInteger(Strefy::nr_str, nr);
        t.SetText(Strefy::nazwa_strefy, NumberedName("STREFA NR ", nr, 2));
        t.SetInteger(Strefy::typ_str, 0);
        t.SetInteger(Strefy::zdef_str, 0);
        t.SetInteger(Strefy::blok_str, 0);
    });
    // Addresses start at 0, unlike the other tables, and every address starts in no zone.
    RebuildTable(project.Tabela, Tabela::kRows, [](TableStore& t, int i) {
        t.SetInteger(Tabela::nr_adr, i);
        t.SetInteger(Tabela::nr_str, NO_ZONE);
        t.SetText(Tabela::nazwa_adr, NumberedName("ADRES NR ", i, 3));
        t.SetInteger(Tabela::typ_adr, 0);
        t.SetInteger(Tabela::w_systemie, 0);
        t.SetInteger(Tabela::blok_adr, 0);
    });
    RebuildTable(project.CP, CP::kRows, [](TableStore& t, int i) {
        t.SetInteger(CP::nr_cp, i + 1);
        t.SetInteger(CP::w_systemie, 0);
    });

    for (TableId table : kAllTables) {
        project.view.Filter(table) = 0;
    }
    // The zone info is propagated once over the finished tables while the guard still keeps the
    // hooks quiet.
    PropagateZoneInfo(project);
    ApplyViewState(project);
    // Cleared last, because the posts above set ProjectChanged through the MUW and CP hooks even
    // with hooks off.
    project.ProjectChanged = false;
    project.ProjectFileName = QStringLiteral("beznazwy");
    // The history is emptied so that no undo step reaches back before the new project.
    project.history.Clear();
}
