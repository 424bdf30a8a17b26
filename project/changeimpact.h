#pragma once

#include "projectdiff.h"

#include <QString>
#include <QStringList>

#include <vector>

class Project;

// What a change to a commissioned system asks to be tested again: every item the change
// can affect, each with why, and a sample of the addresses it cannot (the common rule:
// 10 % of the unaffected initiating devices, rounded up, at most 50), drawn with a seed
// the record prints so that the same sample can be drawn again.

struct RetestItem {
    enum class Kind { Setting, Address, Zone, SubPanel, Device };
    Kind kind = Kind::Address;
    int number = 0;      // the address, zone, panel or device number; a GlobalItem
    QString title;       // "adres 012 KORYTARZ 1", "strefa 03 PARTER", "UW 11 SYRENA", "TAR"
    QStringList reasons; // "strefa 3: zmieniony typ", ... (empty for a sampled address)
};

struct ChangeImpact {
    ProjectComparison differences; // baseline first, the project second
    // Settings, addresses, zones, subordinate panels, devices, each by number.
    std::vector<RetestItem> affected;
    // Addresses in the system that nothing affects, and those drawn of them.
    int unaffected = 0;
    std::vector<RetestItem> sample;
    quint32 seed = 0;
};

// 10 % of the unaffected addresses, rounded up, at most 50.
int SampleSize(int unaffected);

// count of the candidates, drawn with the seed: the same seed and candidates give the same
// draw on every computer. In ascending order.
std::vector<int> DrawSample(const std::vector<int>& candidates, int count, quint32 seed);

ChangeImpact ImpactOfChange(const Project& baseline, const Project& project, quint32 seed);
