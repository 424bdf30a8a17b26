// Fuzzes the settings file reader ("Tervio.ini", which a user or another program may
// edit): whatever it reads can be written back, and what is written reads back to the
// same entries and the same text.

#include "fuzzcheck.h"
#include "settingsfile.h"

#include <QStringList>

#include <vector>

using FuzzCheck::Fail;

namespace {

QStringList Entries(const SettingsFile& s) {
    QStringList entries;
    for (const QString& section : s.Sections()) {
        for (const QString& key : s.Keys(section)) {
            entries << section + QLatin1Char('|') + key + QLatin1Char('=') + s.Value(section, key);
        }
    }
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SettingsFile settings;
    settings.Parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    // The options are read as the program reads them.
    for (const char* key : {"IloscProb", "PytajWy", "Width", "Left"}) {
        settings.IntValue(QStringLiteral("Opcje"), QLatin1String(key), 0);
    }
    std::vector<SettingsFile::LeftOut> leftOut;
    const QByteArray text = settings.Format(&leftOut);
    if (!leftOut.empty()) {
        Fail("a file that was read cannot be written back");
    }
    SettingsFile again;
    again.Parse(text);
    if (Entries(again) != Entries(settings)) {
        Fail("written file reads back to other entries");
    }
    if (again.Format() != text) {
        Fail("written file is not stable through read and write");
    }
    return 0;
}
