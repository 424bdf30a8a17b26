#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

class QButtonGroup;
class QFrame;
class QRadioButton;
class QToolButton;

// The bar across the top of a table window: the filter group ("Pokaż:") with one radio
// button per filter choice, the get group ("Pobierz:") and the send group ("Wyślij:"),
// each with "wszystko" and "zaznaczone". It lays its groups out for its width (see
// ControlBarLayout) and reports what the user chose; the window acts on it.
class ControlBar : public QWidget {
    Q_OBJECT

  public:
    struct Design {
        QStringList filterCaptions;     // "Możliwe" first
        std::vector<int> filterOffsets; // design offsets of the radio buttons
        int filterMinimumWidth = 275;   // F of the control bar layout
        // Hints of the transfer buttons.
        QString getAllHint, getSelectedHint, sendAllHint, sendSelectedHint;
    };

    explicit ControlBar(QWidget* parent = nullptr);

    // Makes the groups and their children; once.
    void Build(const Design& design);

    // Checks the radio button of a filter choice; none for a choice without one.
    void ShowFilterChoice(int choice);
    // Hints of the transfer buttons on or off.
    void SetHintsShown(bool on);
    // Shows or hides the get and send groups and lays the bar out again.
    void SetTransfersShown(bool on);
    // Places the groups for the bar's width (one, two or three rows).
    void LayOut();

    int FilterMinimumWidth() const { return design_.filterMinimumWidth; }
    QFrame* FilterGroup() const { return filterGroup_; }
    QFrame* GetGroup() const { return getGroup_; }
    QFrame* SendGroup() const { return sendGroup_; }
    QRadioButton* FilterRadio(int choice) const;
    QToolButton* SendAllButton() const { return sendAllButton_; }
    QToolButton* SendSelectedButton() const { return sendSelectedButton_; }
    QToolButton* GetAllButton() const { return getAllButton_; }
    QToolButton* GetSelectedButton() const { return getSelectedButton_; }

  signals:
    // The user chose a filter (0 "Możliwe").
    void FilterChosen(int choice);
    void SendAllClicked();
    void SendSelectedClicked();
    void GetAllClicked();
    void GetSelectedClicked();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QFrame* MakeTransferGroup(const QString& caption, QToolButton** all, QToolButton** selected,
                              const QString& allHint, const QString& selectedHint);

    Design design_;
    bool hintsShown_ = true;
    bool transfersShown_ = true;
    QFrame* filterGroup_ = nullptr;
    QFrame* getGroup_ = nullptr;
    QFrame* sendGroup_ = nullptr;
    QButtonGroup* filterButtons_ = nullptr;
    std::vector<QRadioButton*> filterRadios_;
    bool showingChoice_ = false; // ShowFilterChoice checks a radio: no choice of the user
    int justChosen_ = -1;        // chosen by its check; the click that checked it follows
    QToolButton* sendAllButton_ = nullptr;
    QToolButton* sendSelectedButton_ = nullptr;
    QToolButton* getAllButton_ = nullptr;
    QToolButton* getSelectedButton_ = nullptr;
};
