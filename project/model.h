#pragma once

#include "comparisonrecord.h"
#include "history.h"
#include "panelclock.h"
#include "tabledescription.h"
#include "tables.h"
#include "tablestore.h"
#include "tableview.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// The panel's global settings. The time limits are durations below one hour held as
// times of day; passwords are digit strings in which a position never typed is a blank.
struct GlobalSettings {
    QTime TAR{0, 0, 40};
    QTime TP{0, 0, 40};
    QTime TS{0, 1, 30};
    QTime TSA{0, 2, 0};
    QByteArray passwordLevel1;
    QByteArray passwordLevel2;
    QByteArray passwordLevel3;
    bool staffPresent = false;
    bool autoChange = false;
    QTime autoChangeTime{0, 0, 0};
    // The date and time to set in the panel ("Data centrali:", "Czas cent.:"), running
    // with the computer's clock; never saved with the project.
    PanelClock panelClock;
    // The version of the project file the staff settings came without (a file older than
    // 1.7); none while the project holds them. Such values are a new project's defaults
    // that nobody chose: comparisons leave them out and a send of differences leaves them
    // alone, until the user sets them or a read brings them from the panel.
    std::optional<QByteArray> staffSettingsAbsentFrom;

    QTime& Limit(int which); // 0 TAR, 1 TP, 2 TS, 3 TSA, as kLimitNames
    const QTime& Limit(int which) const;
    QByteArray& Password(int level); // panel level 2, 3 or 4
    const QByteArray& Password(int level) const;
};

// The names of the four time limits, in the order of GlobalSettings::Limit.
inline constexpr const char* kLimitNames[4] = {"TAR", "TP", "TS", "TSA"};

// The filter choice and sort column of each table window. A filter choice is the number
// of the selected "Pokaż:" option (0 "Możliwe"), or kNoFilterChoice when a project file
// selected none of them.
constexpr int kNoFilterChoice = -1;

struct ViewState {
    int addressFilter = 0;
    int zoneFilter = 0;
    int muwFilter = 0;
    int cpFilter = 0;
    int addressSortColumn = 0;
    int zoneSortColumn = 0;
    int muwSortColumn = 0;
    int cpSortColumn = 0;

    int& Filter(TableId table);
    int Filter(TableId table) const;
    int& SortColumn(TableId table);
    int SortColumn(TableId table) const;
    bool operator==(const ViewState&) const = default;
};

// Passwords a new project starts with. They are not secrets of this program but the
// panel's own defaults; the shell may replace them from its settings.
struct ProjectDefaults {
    QByteArray passwordLevel1 = "11";
    QByteArray passwordLevel2 = "222";
    QByteArray passwordLevel3 = "3333";
};

class Project {
  public:
    Project();
    ~Project();
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    GlobalSettings globals;
    ViewState view;
    ProjectDefaults defaults;

    TableStore Tabela{Tabela::Schema()};
    TableStore Strefy{Strefy::Schema()};
    TableStore MUW{MUW::Schema()};
    TableStore CP{CP::Schema()};

    QString ProjectFileName = QStringLiteral("beznazwy");
    bool ProjectChanged = false;
    bool EditHooksEnabled = true;

    // Undo and redo of the user's changes; cleared by NewProject, loading and a full read.
    History history{*this};
    // The last comparison with the panel or another file, while the configuration stays
    // what was compared.
    LastComparison lastComparison;

    TableStore& Table(TableId table);
    const TableStore& Table(TableId table) const;

    // The window that shows a table: the view made last of those alive, or the built-in
    // store-only view. Views register themselves (TableView's constructor).
    TableView& View(TableId table) const;

    // The after-post hooks of the four tables.
    void TabelaAfterPost();
    void StrefyAfterPost();
    void MUWAfterPost();
    void CPAfterPost();

  private:
    friend class TableView;
    friend class EditHooksGuard;
    void RegisterView(TableView& view);
    void UnregisterView(TableView& view);

    std::array<std::unique_ptr<TableView>, 4> builtInViews_;
    std::array<std::vector<TableView*>, 4> windows_; // registered views, last made last
    int hooksGuards_ = 0;                            // EditHooksGuard objects alive
};

// Switches EditHooksEnabled off for as long as it lives, so that rows the program itself
// rewrites start no propagation. Guards nest: each gives back the value it found, except
// that one made with AtEnd::On, when it is the outermost guard, leaves the hooks on
// whatever they were before (as propagation, refreshes, new and load do).
class EditHooksGuard {
  public:
    enum class AtEnd { Previous, On };
    explicit EditHooksGuard(Project& project, AtEnd atEnd = AtEnd::Previous);
    ~EditHooksGuard();
    EditHooksGuard(const EditHooksGuard&) = delete;
    EditHooksGuard& operator=(const EditHooksGuard&) = delete;

  private:
    Project& project_;
    bool previous_;
    AtEnd atEnd_;
};

// Two-digit label of an executive device: group digit, then position digit ("01".."44").
QString UwLabel(int nr_uw);

// Group and position of a device's number, as UwLabel shows them.
struct UwPlace {
    int group;
    int position;
};
UwPlace UwPlaceOf(int nr_uw);

// The switching condition that a fixed output must hold, if the device is one.
std::optional<int> FixedSwitchOn(int nr_uw);

// Gives the MUW row being edited or inserted the fixed values of its position.
void ApplyFixedOutputs(TableStore& muw);

// Snaps a time limit to 10-second steps below 40 minutes.
QTime NormaliseTimeLimit(const QTime& value);

// Resets the whole project to a new project's defaults.
void NewProject(Project& project);

// Current time of day without the fraction of a second.
QTime CurrentWholeSecond();
