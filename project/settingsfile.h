#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The program's INI settings file ("Tervio.ini"), read and written by hand: section and key
// names stand in the file exactly as given (a space stays a space), lines end with CR LF and
// the text is Windows-1250, as the program has always written it. Sections and keys keep
// the order in which they were read or first set, and entries the program does not know
// survive a save. Names are matched without regard to letter case, like any INI reader.
// Reads a whole file of at most maxSize bytes. A missing file gives no bytes and no error;
// anything but a regular file, or a larger one, is refused with the reason.
std::optional<QString> ReadSmallFile(const QString& path, qint64 maxSize, QByteArray* bytes);

constexpr qint64 kMaxSettingsFileSize = 1024 * 1024;

class SettingsFile {
  public:
    // Reads a file, replacing what was held. A missing file leaves the settings empty and is
    // no error; a file that exists but cannot be read gives the system's reason.
    std::optional<QString> Load(const QString& path);
    // An entry (or a whole section, key empty) that a save left out because its name or
    // value cannot stand in the file, and why.
    struct LeftOut {
        QString section;
        QString key;
        QString reason;
    };

    // Writes the whole file atomically (a temporary file renamed over the old one), so a
    // failed write leaves the old file as it was. Returns the system's reason on failure.
    // An entry that cannot be written is left out and the rest written; leftOut, when
    // given, receives what was left out.
    std::optional<QString> Save(const QString& path, std::vector<LeftOut>* leftOut = nullptr) const;

    // Parses and formats the file's text; Load and Save are these plus the file. A name or
    // value holding a line break or a character Windows-1250 cannot hold is left out.
    void Parse(const QByteArray& bytes);
    QByteArray Format(std::vector<LeftOut>* leftOut = nullptr) const;

    // Why a name or value cannot stand in the file ("znak spoza strony kodowej
    // Windows-1250: „Ж”"); empty when it can.
    static QString UnwritableReason(const QString& text);

    bool Contains(const QString& section, const QString& key) const;
    QString Value(const QString& section, const QString& key,
                  const QString& defaultValue = {}) const;
    // A decimal integer; a missing key or a value that is not a number gives the default.
    int IntValue(const QString& section, const QString& key, int defaultValue) const;

    void SetValue(const QString& section, const QString& key, const QString& value);
    void SetIntValue(const QString& section, const QString& key, int value);

    QStringList Sections() const;
    QStringList Keys(const QString& section) const;

  private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    std::vector<Section> sections_;
};
