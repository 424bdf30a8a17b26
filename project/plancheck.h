#pragma once

#include "projectdiff.h"
#include "tables.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

class Project;

// The check of a plan before it reaches the building: contradictions in what the data
// means (an address watched but in no zone, a device switched by elements that can never
// be in alarm, a TYP2 zone that cannot reach its alarm, blocked items, repeated or
// default names, the panel's default passwords). A pure function of a project; the
// program runs it after every change, the command-line tool before a send, the report
// lists what it found.

// "błąd": the panel will not behave as the plan plainly means. "ostrzeżenie": allowed,
// but wrong at hand-over or easy to miss. "uwaga": worth a look; also every rule that
// depends on how the panel behaves beyond what the data says.
enum class Severity { Error, Warning, Note };
constexpr Severity kAllSeverities[] = {Severity::Error, Severity::Warning, Severity::Note};

// "błąd", "ostrzeżenie", "uwaga".
QString SeverityText(Severity severity);
// The heading of a severity's findings: "Błędy", "Ostrzeżenia", "Uwagi".
QString SeverityHeading(Severity severity);
// A count in words: "1 błąd", "2 ostrzeżenia", "5 uwag".
QString SeverityCount(Severity severity, int count);

// One item a finding concerns, in the differences' terms (a table's row by its key, or a
// global setting), with the fields of the row the finding is about (none for a setting).
struct FindingPlace {
    DiffItem item;
    std::vector<int> fields;
};

// How the differences name a place's table ("Adresy", "Ustawienia") and item ("12",
// "11" for a device, "Poziom 1").
QString PlaceTable(const FindingPlace& place);
QString PlaceItem(const FindingPlace& place);

struct Finding {
    Severity severity = Severity::Note;
    QString code;                     // the rule's stable code: "ADR-BEZ-STREFY"
    std::vector<FindingPlace> places; // the item the finding is about first
    QString text; // one sentence: the items, what follows in the building, how to mend it
};

// A rule of the check, for the help, the manual page and the report.
struct CheckRule {
    const char* code;
    Severity severity;
    QString what; // what the rule finds
    QString why;  // why it matters
};
// The rules in the order findings of one severity are listed.
const std::vector<CheckRule>& CheckRules();

// What a cell of a table shows of the findings about it: the most severe one's severity,
// and every sentence about the cell, most severe first, one a line.
struct CellMark {
    Severity severity;
    QString text;
};

class PlanCheck {
  public:
    // Most severe first; within a severity in the order of the rules, then of the items
    // (settings, addresses, zones, subordinate panels, devices, as a send goes).
    std::vector<Finding> findings;

    int Count(Severity severity) const;
    bool HasErrors() const { return Count(Severity::Error) > 0; }
    // "2 błędy, 3 ostrzeżenia"; the severities without findings left out; empty for none.
    QString CountsText() const;
    // The mark of a field of a table's row; none when no finding concerns it.
    const CellMark* MarkOf(TableId table, int key, int field) const;

    // Indexes the marks of the findings; CheckProject calls it.
    void IndexMarks();

  private:
    struct FieldMark {
        int field;
        CellMark mark;
    };
    // Per table, per row (key - first key): the marked fields.
    std::array<std::vector<std::vector<FieldMark>>, 4> marks_;
};

PlanCheck CheckProject(const Project& project);

// The part of the project a send carries: whole tables, single rows and settings.
struct CheckScope {
    std::array<bool, 4> tables{}; // by TableId: every row
    std::vector<DiffItem> items;  // rows and global settings besides

    bool Covers(const DiffItem& item) const;
    bool Empty() const;
};

// The findings with at least one place within the scope, in the check's order (the cells'
// marks are not indexed).
PlanCheck FindingsWithin(const PlanCheck& check, const CheckScope& scope);
