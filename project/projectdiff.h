#pragma once

#include "tables.h"

#include <QString>

#include <optional>
#include <vector>

class Project;

// Differences between two projects, field by field, in the texts the grids show. The
// comparison is a pure function of the two projects; the differences window, the
// command-line tool and the commissioning report all read its result.

// Where the second project of a comparison comes from. The panel gives no level
// passwords back and its clock runs, so a comparison with it leaves both out.
enum class CompareSource { File, Panel };

// The global settings compared, each an item of its own.
enum class GlobalItem {
    TAR,
    TP,
    TS,
    TSA,
    staffPresent,
    autoChange,
    autoChangeTime,
    passwordLevel1,
    passwordLevel2,
    passwordLevel3,
};
constexpr int kGlobalItems = 10;

struct GlobalSettings;

// What stands for a global setting the project does not hold, its file being older than
// the setting: "brak w pliku (wersja 1.6)". Nothing for a setting the project holds.
std::optional<QString> AbsentSettingText(const GlobalSettings& g, GlobalItem item);

// One thing the panel holds: a global setting or a row of a table, by its key.
struct DiffItem {
    std::optional<TableId> table; // none: a global setting
    int key = 0;                  // the row's key, or the GlobalItem's number

    bool operator==(const DiffItem&) const = default;
};

struct Difference {
    DiffItem item;
    int field = -1;      // the table's field number; -1 for a global setting
    QString table;       // "Ustawienia", "Adresy", "Strefy", ...
    QString itemText;    // "12" (address), "11" (device label), "TAR"
    QString fieldText;   // the grid's column title, or "Wartość" for a global setting
    QString first;       // the first project's value, as the grid shows it
    QString second;      // the second project's value
    bool secret = false; // a level password: shown masked unless asked for
};

// How many items and differences one table (or the global settings) has.
struct TableDifferences {
    QString table;
    std::optional<TableId> id; // none: the global settings
    int items = 0;             // items with at least one difference
    int differences = 0;
};

struct ProjectComparison {
    CompareSource source = CompareSource::File;
    // In the order of a full send (settings, addresses, zones, subordinate panels,
    // devices), items by key, fields in the grid's column order.
    std::vector<Difference> differences;
    int comparedItems = 0; // global settings and rows compared
    // What the comparison left out, a line each: against the panel the level passwords and
    // its clock; settings a side's file did not hold. Empty when it left nothing out.
    QString notCompared;

    bool Equal() const { return differences.empty(); }
    // Each differing item once, in the order of the differences.
    std::vector<DiffItem> DifferingItems() const;
    // Settings and the four tables in send order, each with its counts (zero included).
    std::vector<TableDifferences> PerTable() const;
};

// Compares two projects. Names count as the panel holds them (12 characters, padded with
// blanks); the derived zone columns are not compared (their source is); the panel's date
// and time are never compared (a file does not hold them, the panel's clock runs), and
// against a panel neither are the level passwords. A setting one side does not hold
// (AbsentSettingText) is not compared either, so that no difference sends or takes it;
// notCompared says so.
ProjectComparison DiffProjects(const Project& first, const Project& second, CompareSource source);

// The order of a full send: settings, addresses, zones, subordinate panels, devices.
int SendOrderOf(const std::optional<TableId>& table);

// How the differences name a table ("Ustawienia" for the global settings) and an item
// ("12", a device's label "11", a setting's name "Poziom 1").
QString DiffTableName(const std::optional<TableId>& table);
QString DiffItemName(const DiffItem& item);

// Takes the second project's values of the chosen differences into `target` as one
// change: the derived columns are recomputed once and ProjectChanged is set. Differences
// whose field the target no longer holds in the first value are left alone. Returns how
// many values were taken.
int TakeDifferences(Project& target, const Project& source, const std::vector<Difference>& chosen);

// Makes `target` hold the configuration of `source` (every compared setting and row
// value, the level passwords included), as a scratch copy a read from the panel can go
// into: what the read does not bring stays as the project has it. Returns how many
// values were taken.
int CopyConfiguration(Project& target, const Project& source);

// The project's value of each difference's field now, as the grid shows it (the first
// value of a difference found now): a value edited since the comparison shows here.
std::vector<QString> ValuesNow(const Project& project, const std::vector<Difference>& differences);

// A level password's value in a list where passwords are masked: the value is not shown,
// but that the two sides differ is ("*** (wartości różne)").
QString MaskedDifferenceValue(const QString& value);

// What a read back of sent items found. `read` holds the project's configuration with the
// items read from the panel written over it.
struct ReadBackCheck {
    std::vector<DiffItem> checked;   // sent items the panel gave back
    std::vector<DiffItem> unchecked; // sent items the panel does not give back (level passwords)
    // The fields of checked items that came back otherwise: the project's value first, the
    // panel's second.
    std::vector<Difference> unequal;

    bool Equal() const { return unequal.empty(); }
    // Whether a difference's item was read back and its field came back as the project holds it.
    bool CameBackEqual(const Difference& difference) const;
};
ReadBackCheck CheckReadBack(const Project& project, const Project& read,
                            const std::vector<DiffItem>& sent);

// Whether an item is one the panel gives back when read (every item but the level passwords).
bool IsReadable(const DiffItem& item);

// "Adresy 12", "Ustawienia TAR": an item as a message names it.
QString ItemName(const Difference& difference);

// The whole configuration a comparison looks at, as bytes: equal bytes, equal
// configuration (the view state, the file name and the panel's clock are not in it).
QByteArray ConfigurationSnapshot(const Project& project);

// What the panel holds of a project and gives back, as bytes: the limits, the staff
// settings and the tables' panel fields, names as the panel holds them (12 characters,
// padded with blanks). Not the level passwords (the panel does not give them back), the
// panel's clock (it runs), the derived zone columns or the view state.
QByteArray PanelConfigurationBytes(const Project& project);
