/*
 * Reads and writes the program's options through one table of settings keys. Each key is bound to
 * an integer member of Options with its default and accepted range, except the one without a
 * member, which is the port, kept as text. Reading replaces any stored value outside its range by
 * the default. The two report fields come from a section of their own and are written only under a
 * condition.
 */
#include "options.h"

#include "settingsfile.h"

#include <utility>

const std::vector<OptionDescription>& OptionTable() {
    // The defaults come from a default-constructed Options, so the table follows the struct's own
    // initialisers.
    static const Options defaults;
    static const std::vector<OptionDescription> table = {
        {"Port", nullptr, 0, 0, 0},
        {"WyswietlajPodpowiedzi", &Options::WyswietlajPodpowiedzi, defaults.WyswietlajPodpowiedzi,
         0, 1},
        {"MaskowanieHasel", &Options::MaskowanieHasel, defaults.MaskowanieHasel, 0, 1},
        {"AutoKolumny", &Options::AutoKolumny, defaults.AutoKolumny, 0, 1},
        {"PytajPo", &Options::PytajPo, defaults.PytajPo, 0, 1},
        {"PytajWy", &Options::PytajWy, defaults.PytajWy, 0, 1},
        {"PytajPrze", &Options::PytajPrze, defaults.PytajPrze, 0, 1},
        // The options dialog takes one digit, 1 to 9; more would retry a silent panel for
        // days.
        {"IloscProb", &Options::IloscProb, defaults.IloscProb, 1, 9},
        {"CzasKomp", &Options::CzasKomp, defaults.CzasKomp, 0, 1},
        {"PokazWyPo", &Options::PokazWyPo, defaults.PokazWyPo, 0, 1},
    };
    return table;
}

Options ReadOptions(const SettingsFile& settings) {
    Options options;
    for (const OptionDescription& o : OptionTable()) {
        const QString key = QLatin1String(o.key);
        // A null member marks the port entry, read as text with the current Port as its fallback.
        if (!o.member) {
            options.Port = settings.Value(kOptionsSection, key, options.Port);
            continue;
        }
        const int value = settings.IntValue(kOptionsSection, key, o.defaultValue);
        // A stored IloscProb of 12 lies outside 1 to 9, so the default is used instead.
        options.*o.member = value >= o.minimum && value <= o.maximum ? value : o.defaultValue;
    }
    options.RaportObiekt = settings.Value(kReportSection, QStringLiteral("Obiekt"));
    options.RaportWykonawca = settings.Value(kReportSection, QStringLiteral("Wykonawca"));
    return options;
}

void WriteOptions(SettingsFile& settings, const Options& options) {
    for (const OptionDescription& o : OptionTable()) {
        const QString key = QLatin1String(o.key);
        if (!o.member) {
            settings.SetValue(kOptionsSection, key, options.Port);
        } else {
            settings.SetIntValue(kOptionsSection, key, options.*o.member);
        }
    }
    // The report's section only once the report was used: the file of a program that
    // never printed one keeps its sections as they always were.
    const std::pair<QString, const QString*> reportFields[] = {
        {QStringLiteral("Obiekt"), &options.RaportObiekt},
        {QStringLiteral("Wykonawca"), &options.RaportWykonawca},
    };
    for (const auto& [key, value] : reportFields) {
        // A field is written when it has text or its key already exists, so emptying a used field
        // stores it empty instead of leaving the old text.
        if (!value->isEmpty() || settings.Contains(kReportSection, key)) {
            settings.SetValue(kReportSection, key, *value);
        }
    }
}
