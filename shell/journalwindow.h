#pragma once

#include "journal.h"

#include <QWidget>

#include <functional>
#include <vector>

class ProjectJournal;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

// "Dziennik projektu": the entries of the project's journal, newest first (local time,
// what, who, outcome, fingerprints), filtered by kind. Its commands act on the entries
// chosen; what they do to the project is the caller's.
class JournalWindow : public QWidget {
    Q_OBJECT

  public:
    JournalWindow(const ProjectJournal& journal, QWidget* parent = nullptr);

    // Set by the caller. One entry chosen: "Porównaj z projektem", "Otwórz jako nowy
    // projekt", "Oznacz stan odbioru"; two chosen: "Porównaj wybrane" (older first).
    std::function<void(const JournalEntry&)> compareWithProject;
    std::function<void(const JournalEntry&)> openAsNew;
    std::function<void(const JournalEntry&)> markHandOver;
    std::function<void(const JournalEntry&, const JournalEntry&)> compareEntries;

    // Reads the entries again (after an entry was added).
    void Reload();

    QTreeWidget* List() const { return list_; }
    QComboBox* KindFilter() const { return kind_; }
    QLabel* State() const { return state_; }
    QPushButton* CompareButton() const { return compare_; }
    QPushButton* CompareTwoButton() const { return compareTwo_; }
    QPushButton* OpenButton() const { return open_; }
    QPushButton* HandOverButton() const { return handOver_; }
    // The entries chosen, newest first.
    std::vector<JournalEntry> Chosen() const;

  private:
    void ApplyFilter();
    void UpdateButtons();

    const ProjectJournal& journal_;
    std::vector<JournalEntry> entries_; // oldest first, as the journal gives them
    QTreeWidget* list_;
    QComboBox* kind_;
    QLabel* state_;
    QPushButton* compare_;
    QPushButton* compareTwo_;
    QPushButton* open_;
    QPushButton* handOver_;
};
