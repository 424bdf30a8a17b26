#pragma once

#include <QString>

#include <vector>

class SettingsFile;

// The program's options, named after their settings keys, with the defaults of a fresh
// installation. They stay integers as the settings file holds them; read through
// ReadOptions, each lies within its range.
struct Options {
    QString Port = QStringLiteral("COM1");
    int IloscProb = 3;
    int PytajPo = 1;
    int PytajWy = 1;
    int PytajPrze = 1;
    int WyswietlajPodpowiedzi = 1;
    int MaskowanieHasel = 0;
    int AutoKolumny = 1;
    int CzasKomp = 0;
    int PokazWyPo = 1;
    // The commissioning report's site and engineer as last typed (section "Raport").
    QString RaportObiekt;
    QString RaportWykonawca;
};

// One option of the settings file's "Opcje" section. A text option has no member number.
struct OptionDescription {
    const char* key;
    int Options::*member; // nullptr for the text option "Port"
    int defaultValue;
    int minimum, maximum; // a value outside these is read as the default
};

// Every option, in the order the settings file lists them.
const std::vector<OptionDescription>& OptionTable();

inline const QString kOptionsSection = QStringLiteral("Opcje");
inline const QString kReportSection = QStringLiteral("Raport");

// Reads the options of section "Opcje": a missing key, a value that is not a number and
// a value outside its option's range all give the option's default, so that every part
// of the program sees the same value and the next write puts the corrected one back.
Options ReadOptions(const SettingsFile& settings);
// Also the report's site and engineer from section "Raport" ("Obiekt", "Wykonawca").
// Writes every option into section "Opcje", and the report's fields into "Raport" once
// one of them was typed (a file without them keeps its sections).
void WriteOptions(SettingsFile& settings, const Options& options);
