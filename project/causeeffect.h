#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class Project;

// Cause and effect, from the project alone: which zones and addresses drive each
// executive device in the system, under which conditions. The device's elements
// ("El z-w UW 1" to 4) name the zones and addresses it follows; a zone element stands for
// the addresses in the system that belong to the zone.

struct CauseElement {
    int slot = 0;      // 1 to 4: which "El z-w UW" column names it
    bool zone = false; // a zone (else an address)
    int number = 0;    // zone 1 to 50, or address 0 to 499
    QByteArray name;   // the zone's or the address's name, as stored
    // A zone element: the addresses in the system that belong to the zone, by number.
    std::vector<int> addresses;
    // An address element: it is in the system; a zone element: the zone holds an address
    // in the system.
    bool live = false;

    QString Code() const; // "STR: 05", "ADR: 017"
};

struct DeviceEffect {
    int nr_uw = 0;
    QString label; // "11"
    QByteArray name;
    int zalaczanie = 0; // switch-on condition code
    int wylaczanie = 0; // switch-off condition code
    int czasTdSeconds = 0;
    std::vector<CauseElement> elements; // in slot order; slots holding "---" left out

    // Whether the device follows its elements: the switch-on condition is "elementy w
    // alaramie 2-go stopnia". With any other condition the elements are stored but the data
    // does not say the panel uses them.
    bool FollowsElements() const;
    // Whether it drives from this zone or address: named as an element, or (an address)
    // in a zone that is.
    bool DrivenByZone(int zone) const;
    bool DrivenByAddress(int address) const;
};

// The executive devices in the system, by number, each with what drives it.
std::vector<DeviceEffect> CauseAndEffect(const Project& project);

// The switch-on and switch-off conditions in correct Polish, for documents ("alarm 2-go
// stopnia", "koniec warunku załączenia"); the grids keep their own texts.
QString SwitchOnText(int zalaczanie);
QString SwitchOffText(int wylaczanie);

// A switching element's code as stored ("204", "1017") to a zone or an address; false for
// "0" (no element) and anything else.
bool DecodeElement(int code, bool* zone, int* number);

// "0-6, 8, 10-13": ascending numbers as ranges.
QString NumberRanges(const std::vector<int>& numbers);

// The cause-and-effect matrix of a project, for the screen and the documents: one column
// per executive device in the system (by number), one row per zone or address that one of
// them names as an element (zones first, then addresses, each by number), and in each
// cell how the row drives the column's device.

struct MatrixColumn {
    int nr_uw = 0;
    QString label;     // "11"
    QString name;      // as typed, without the padding
    QString switchOn;  // SwitchOnText
    QString switchOff; // SwitchOffText
    QString delay;     // "mm:ss"
    int zalaczanie = 0;
    QString Head() const; // "UW 11 SYRENA"
};

struct MatrixRow {
    bool zone = false;
    int number = 0;
    QString name;
    // A zone: it holds an address in the system; an address: it is in the system.
    bool live = false;
    std::vector<int> addresses; // a zone: its addresses in the system
    int addressZone = 0;        // an address: its zone (NO_ZONE: none)
    QString addressZoneName;
    QString Code() const; // "STR: 03", "ADR: 017"
    QString Head() const; // "STR: 03 PARTER"
    // What the row stands for: a zone's addresses in the system, an address's zone; and
    // when it drives nothing (an address out of the system, a zone without one).
    QString Hint() const;
};

// How a row drives a device: named as one of its elements, or (an address) in the system
// in a zone that is.
enum class Drive { None, Element, InZone };

struct MatrixLink {
    Drive drive = Drive::None;
    std::vector<int> elementSlots; // the "El z-w UW" columns (1 to 4) naming the row or its zone
    int viaZone = 0;               // InZone: the zone named
};

struct CauseEffectMatrix {
    std::vector<MatrixColumn> columns;
    std::vector<MatrixRow> rows;
    std::vector<MatrixLink> links; // row by row

    const MatrixLink& At(int row, int column) const {
        return links[size_t(row) * columns.size() + size_t(column)];
    }
    // The cell's hint: the link in words, with the device's conditions and T_D.
    QString LinkText(int row, int column) const;
};

// "X" for an element, "(X)" for an address in a zone element, "" for none.
QString DriveMark(Drive drive);
// The legend of the marks, one sentence.
QString DriveLegend();

CauseEffectMatrix BuildCauseEffectMatrix(const Project& project);
