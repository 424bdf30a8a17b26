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
// "mm:ss"
QString DelayText(int seconds);

// A switching element's code as stored ("204", "1017") to a zone or an address; false for
// "0" (no element) and anything else.
bool DecodeElement(int code, bool* zone, int* number);
