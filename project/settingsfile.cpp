#include "settingsfile.h"

#include "cp1250.h"
#include "projectfile.h"
#include "systemerror.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One lookup for the const and the non-const callers.
template <typename Sections> auto* FindIn(Sections& sections, const QString& name) {
    for (auto& s : sections) {
        if (SameName(s.name, name)) {
            return &s;
        }
    }
    return static_cast<decltype(&sections.front())>(nullptr);
}

template <typename Section> auto* FindEntry(Section* section, const QString& key) {
    if (section) {
        for (auto& e : section->entries) {
            if (SameName(e.key, key)) {
                return &e;
            }
        }
    }
    return static_cast<decltype(&section->entries.front())>(nullptr);
}

// A name or value that a save can write on one line and read back the same.
bool Writable(const QString& text) {
    return SettingsFile::UnwritableReason(text).isEmpty();
}

} // namespace

std::optional<QString> SettingsFile::Load(const QString& path) {
    sections_.clear();
    QByteArray bytes;
    if (const auto error = ReadSmallFile(path, kMaxSettingsFileSize, &bytes)) {
        return error;
    }
    Parse(bytes);
    return std::nullopt;
}

std::optional<QString> ReadSmallFile(const QString& path, qint64 maxSize, QByteArray* bytes) {
    bytes->clear();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        return std::nullopt;
    }
    // A fifo or a device would block the start or never end; neither is a settings file.
    if (const auto refusal = ReadRegularFile(path, maxSize, bytes)) {
        return refusal->kind == FileReadRefusal::Kind::TooLarge
                   ? QStringLiteral("plik ma więcej niż %1 bajtów").arg(maxSize)
                   : refusal->reason;
    }
    return std::nullopt;
}

QString SettingsFile::UnwritableReason(const QString& text) {
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        return QStringLiteral("znak końca wiersza");
    }
    const QString foreign = Cp1250::Unencodable(text);
    if (foreign.isEmpty()) {
        return {};
    }
    return QStringLiteral("%1 spoza strony kodowej Windows-1250: „%2”")
        .arg(foreign.toUcs4().size() > 1 ? QStringLiteral("znaki") : QStringLiteral("znak"),
             foreign);
}

std::optional<QString> SettingsFile::Save(const QString& path,
                                          std::vector<LeftOut>* leftOut) const {
    const QByteArray bytes = Format(leftOut);
    // The folder of an installed program's settings may not be there yet; when it cannot
    // be made, its own reason is the one to give.
    if (const auto reason = MakeFolder(QFileInfo(path).absolutePath())) {
        return reason;
    }
    return WriteFileAtomically(path, bytes);
}

void SettingsFile::Parse(const QByteArray& bytes) {
    sections_.clear();
    Section* current = nullptr;
    for (const QByteArray& bytesOfLine : bytes.split('\n')) {
        // Trimmed as text, as the writer sees it: a no-break space (0xA0) before "[" or
        // around a name must not make a line read one way here and another after a save.
        const QString line = Cp1250::Decode(bytesOfLine).trimmed(); // also drops a CR LF's CR
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype end = line.indexOf(QLatin1Char(']'));
            const QString name = line.mid(1, end < 0 ? -1 : end - 1).trimmed();
            if (!Writable(name)) {
                current = nullptr; // its entries belong to no section that can be kept
                continue;
            }
            current = FindIn(sections_, name);
            if (!current) {
                sections_.push_back({name, {}});
                current = &sections_.back();
            }
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!current || equals <= 0) {
            continue; // not an entry of any section
        }
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // A line that could not be written back as it was read (a carriage return inside
        // it, a name of blanks only) is dropped here, or every later save of the settings
        // would fail on it or change it.
        if (key.isEmpty() || !Writable(key) || !Writable(value)) {
            continue;
        }
        SetValue(current->name, key, value);
    }
}

QByteArray SettingsFile::Format(std::vector<LeftOut>* leftOut) const {
    // One entry that cannot be written (a line break would split it, a character outside
    // the code page would come back as another) must not cost the rest of the settings:
    // it is left out, and said so.
    const auto leave = [leftOut](const QString& section, const QString& key,
                                 const QString& reason) {
        if (leftOut) {
            leftOut->push_back({section, key, reason});
        }
    };
    QByteArray out;
    bool first = true;
    for (const Section& section : sections_) {
        if (const QString reason = UnwritableReason(section.name); !reason.isEmpty()) {
            leave(section.name, {}, QStringLiteral("nazwa sekcji zawiera %1").arg(reason));
            continue;
        }
        if (!first) {
            out += "\r\n";
        }
        first = false;
        QByteArray encoded;
        Cp1250::Encode(QLatin1Char('[') + section.name + QLatin1Char(']'), &encoded);
        out += encoded + "\r\n";
        for (const Entry& e : section.entries) {
            const QString keyReason = UnwritableReason(e.key);
            const QString valueReason = keyReason.isEmpty() ? UnwritableReason(e.value) : QString();
            if (!keyReason.isEmpty() || !valueReason.isEmpty()) {
                leave(section.name, e.key,
                      keyReason.isEmpty() ? QStringLiteral("wartość zawiera %1").arg(valueReason)
                                          : QStringLiteral("nazwa zawiera %1").arg(keyReason));
                continue;
            }
            Cp1250::Encode(e.key + QLatin1Char('=') + e.value, &encoded);
            out += encoded + "\r\n";
        }
    }
    return out;
}

bool SettingsFile::Contains(const QString& section, const QString& key) const {
    return FindEntry(FindIn(sections_, section), key) != nullptr;
}

QString SettingsFile::Value(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    const Entry* e = FindEntry(FindIn(sections_, section), key);
    return e ? e->value : defaultValue;
}

int SettingsFile::IntValue(const QString& section, const QString& key, int defaultValue) const {
    const Entry* e = FindEntry(FindIn(sections_, section), key);
    if (!e) {
        return defaultValue;
    }
    bool ok = false;
    const int value = e->value.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

void SettingsFile::SetValue(const QString& section, const QString& key, const QString& value) {
    Section* s = FindIn(sections_, section);
    if (!s) {
        sections_.push_back({section, {}});
        s = &sections_.back();
    }
    if (Entry* e = FindEntry(s, key)) {
        e->value = value;
        return;
    }
    s->entries.push_back({key, value});
}

void SettingsFile::SetIntValue(const QString& section, const QString& key, int value) {
    SetValue(section, key, QString::number(value));
}

QStringList SettingsFile::Sections() const {
    QStringList names;
    for (const Section& s : sections_) {
        names << s.name;
    }
    return names;
}

QStringList SettingsFile::Keys(const QString& section) const {
    QStringList keys;
    if (const Section* s = FindIn(sections_, section)) {
        for (const Entry& e : s->entries) {
            keys << e.key;
        }
    }
    return keys;
}
