#pragma once

#include "projectdiff.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class Project;

// The result of the last comparison of the open project, kept with it for as long as
// the configuration stays what was compared: a snapshot of it is taken with the result,
// so any change to a setting or a row (by whatever path) makes the result lapse.
struct ComparisonResult {
    QDateTime when;
    bool withPanel = false; // compared with the panel (else with another project file)
    QString against;        // the port or the file compared with
    int items = 0;          // items compared
    int differences = 0;
    int differingItems = 0;
    // What the comparison left out, one sentence; empty when it left nothing out.
    QString notCompared;
    // Differences sent to the panel since and read back as the project holds them, when
    // the last of them was, and the items sent that did not come back equal ("Adresy 12").
    int sentChecked = 0;
    QDateTime sentWhen;
    QStringList sentUnequal;

    bool Equal() const { return differences == 0; }
    // Every difference found was sent since and came back equal: the panel holds the project.
    bool Settled() const { return differences > 0 && sentChecked == differences; }
    // One line for the report: "Konfiguracja zgodna z centralą: sprawdzono 13.12.2026
    // 10:42, 579 pozycji.", the differences and what was sent and checked since, and what
    // the comparison did not cover. A comparison with a file says that it was not the panel.
    QString Statement() const;
};

class LastComparison {
  public:
    // Keeps `comparison`, made of `project` (its first project) at `when`.
    void Record(const Project& project, const ProjectComparison& comparison, const QDateTime& when,
                const QString& against);
    // After differences were sent to the panel and read back (`check`): the differences of
    // the kept comparison with the panel that came back equal count as sent and checked.
    // Nothing happens when that comparison no longer holds for `project`.
    void NoteReadBack(const Project& project, const ReadBackCheck& check, const QDateTime& when);
    // The kept result, the latest of the two below, while `project` still holds the
    // configuration compared.
    std::optional<ComparisonResult> Current(const Project& project) const;
    // The last comparison with the panel, and with a file, while each still holds.
    std::optional<ComparisonResult> WithPanel(const Project& project) const;
    std::optional<ComparisonResult> WithFile(const Project& project) const;
    void Clear();

  private:
    struct Kept {
        ComparisonResult result;
        QByteArray snapshot;
        std::vector<Difference> differences;
        std::vector<bool> checked; // per difference: sent since and came back equal
        std::vector<std::pair<DiffItem, QString>> unequal; // items and their names
    };
    std::optional<ComparisonResult> Holding(const std::optional<Kept>& kept,
                                            const Project& project) const;

    std::optional<Kept> panel_;
    std::optional<Kept> file_;
    bool fileLatest_ = false;
};

// Polish count of a noun: 1 pozycja, 2 pozycje, 5 pozycji; 22 pozycje, 12 pozycji.
QString CountOf(int n, const QString& one, const QString& few, const QString& many);
