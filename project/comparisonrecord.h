#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

class Project;
struct ProjectComparison;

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

    bool Equal() const { return differences == 0; }
    // One line for the report and the status bar: "Konfiguracja zgodna z centralą:
    // sprawdzono 13.12.2026 10:42, 579 pozycji", or the number of differences.
    QString Statement() const;
};

class LastComparison {
  public:
    // Keeps `comparison`, made of `project` (its first project) at `when`.
    void Record(const Project& project, const ProjectComparison& comparison, const QDateTime& when,
                const QString& against);
    // The kept result while `project` still holds the configuration compared.
    std::optional<ComparisonResult> Current(const Project& project) const;
    void Clear();

  private:
    std::optional<ComparisonResult> result_;
    QByteArray snapshot_;
};

// Polish count of a noun: 1 pozycja, 2 pozycje, 5 pozycji; 22 pozycje, 12 pozycji.
QString CountOf(int n, const QString& one, const QString& few, const QString& many);
