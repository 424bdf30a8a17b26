#pragma once

#include "tables.h"
#include "tablestore.h"

#include <QObject>
#include <QString>
#include <QTime>

#include <array>
#include <map>
#include <optional>
#include <vector>

class Project;

// Undo and redo of the user's changes: a journal of field values before and after each
// step. A step is everything that changed between two points where the project stood
// complete (a stored cell edit with its propagation, a bulk edit, an import, a settings
// edit), so undoing it also takes back what followed from it (the derived zone columns).
//
// The history compares the project with the state it last recorded, so an operation only
// has to say where a step ends (UndoStep); the derived columns and the fixed outputs come
// with it. New project, load and a full read from the panel clear it.
class History : public QObject {
    Q_OBJECT

  public:
    explicit History(Project& project);

    bool CanUndo() const { return position_ > 0; }
    bool CanRedo() const { return position_ < steps_.size(); }
    // The names of the steps an undo or a redo would take ("zmiana nazwy adresu 12"); empty
    // when there is none.
    QString UndoName() const;
    QString RedoName() const;

    // Takes back or repeats one step. The rows are written back quietly (no hooks, no
    // propagation: the step holds the derived values too); ProjectChanged becomes false
    // exactly when the project is back at the state it was last saved, loaded or created in.
    bool Undo();
    bool Redo();

    // Forgets every step; the project as it is now is the starting point.
    void Clear();

  signals:
    // The steps, their names or the position changed (menu items to update).
    void Changed();

  private:
    friend class UndoStep;

    // The journaled global settings: what the project file keeps of them (not the panel's
    // date and time).
    struct Globals {
        std::array<QTime, 4> limits;
        std::array<QByteArray, 3> passwords;
        bool staffPresent = false;
        bool autoChange = false;
        QTime autoChangeTime;
        std::optional<QByteArray> staffSettingsAbsentFrom;
        bool operator==(const Globals&) const = default;
    };
    struct CellChange {
        TableId table;
        qint32 key;
        int field;
        Cell before;
        Cell after;
    };
    struct Step {
        QString name;
        std::vector<CellChange> cells;
        std::optional<Globals> globalsBefore;
        std::optional<Globals> globalsAfter;
    };
    using Rows = std::map<qint32, Row>;

    // Records what changed since the last recorded state as one step; nothing when nothing
    // changed. An empty name is made from what changed.
    void Record(const QString& name, bool mergeable);
    void NoteSavedState();
    Globals CurrentGlobals() const;
    void ApplyGlobals(const Globals& globals);
    void Apply(const Step& step, bool undo);
    void TakeBaseline();
    QString NameOf(const Step& step) const;

    Project& project_;
    std::vector<Step> steps_;
    size_t position_ = 0;    // steps applied
    long savedPosition_ = 0; // the position the saved state is at; -1 when none is
    bool lastMergeable_ = false;
    int openSteps_ = 0;
    std::array<Rows, 4> baseline_;
    Globals baselineGlobals_;
};

// Marks one step of the history: the changes made while the outermost UndoStep lives are
// recorded as one step when it ends. Nested ones (a post inside a bulk edit) add nothing.
// A mergeable step (an edit of one global setting) joins the step before it when that has
// the same name and nothing came between, so that typing a password is one step.
class UndoStep {
  public:
    explicit UndoStep(Project& project, QString name = {}, bool mergeable = false);
    ~UndoStep();
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

  private:
    History& history_;
    QString name_;
    bool mergeable_;
};
