/*
 * Reads the cell values of a workbook's sheets from an .xlsx archive held in memory. Parts wraps
 * libzip over the bytes and unpacks whole parts, counting them against a per-part and a
 * workbook-wide limit. XlsxWorkbook::Open must run first. It lists the sheets of xl/workbook.xml
 * in order, resolves each to its part through xl/_rels/workbook.xml.rels, and loads the shared
 * strings. ReadSheet then turns one sheet's rows into Csv::Record values and refuses rows or cells
 * out of order.
 */
#include "xlsxread.h"

#include "ooxmltext.h"
#include "printabletext.h"

#include <QDir>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <map>

namespace {

QString Damaged(const QString& what) {
    return QStringLiteral("skoroszyt uszkodzony: %1").arg(what);
}

QString Part(const QString& name) {
    return QuotedValue(name);
}

// Column number from 0 of a cell reference ("C7" is 2); -1 when it names none.
int ColumnOf(QStringView reference) {
    // "AA5" gives 1 × 26 + 1 = 27, so 26. Letters of either case count, at most three, and the
    // digits after them are ignored.
    int column = 0;
    int letters = 0;
    for (QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < 'A' || u > 'Z') {
            break;
        }
        if (++letters > 3) {
            return -1;
        }
        column = column * 26 + (u - 'A' + 1);
    }
    return letters == 0 ? -1 : column - 1;
}

// The inverse of ColumnOf: column 26 gives n = 27, so 'A', then n = 1 gives 'A', making "AA";
// column 2 gives "C".
QString ColumnName(int column) {
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26) {
        name.prepend(QChar(char16_t('A' + (n - 1) % 26)));
    }
    return name;
}

// The id attribute of the relationships namespace (r:id), whichever prefix it has.
QString RelationshipId(const QXmlStreamAttributes& attributes) {
    for (const QXmlStreamAttribute& a : attributes) {
        // An id without a namespace is passed over; the first namespaced id is taken.
        if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty()) {
            return a.value().toString();
        }
    }
    return {};
}

// A part named by a relationship of xl/workbook.xml: relative to xl/, or from the root.
QString PartOf(const QString& target) {
    // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and "/xl/a.xml" loses its slash;
    // cleanPath folds "..", so "../a.xml" becomes "a.xml".
    const QString path =
        target.startsWith(QChar('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
    return QDir::cleanPath(path);
}

// The reader's own error, or a document type declaration (never in a workbook, and the
// way to entity expansion), as the reason.
std::optional<QString> XmlProblem(const QXmlStreamReader& xml, const QString& part) {
    // The reading loops stop on a DTD token, so the reader still stands on it here; that is
    // reported before the reader's own error.
    if (xml.tokenType() == QXmlStreamReader::DTD) {
        return Damaged(QStringLiteral("część %1 ma deklarację DTD").arg(Part(part)));
    }
    if (xml.hasError()) {
        return Damaged(QStringLiteral("część %1 nie jest poprawnym XML (wiersz %2, kolumna %3)")
                           .arg(Part(part))
                           .arg(xml.lineNumber())
                           .arg(xml.columnNumber()));
    }
    return std::nullopt;
}

// The text of a string item (<si> or <is>) whose start the reader stands on: its <t>, or
// the <t> of each of its runs; phonetic hints (<rPh>) are no part of it.
QString StringItem(QXmlStreamReader& xml) {
    QString text;
    // Reads children to the item's end, joins the text of direct <t> and of <t> in runs in order,
    // and unescapes the whole once.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("t")) {
            text += xml.readElementText();
        } else if (xml.name() == QLatin1String("r")) {
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("t")) {
                    text += xml.readElementText();
                } else {
                    xml.skipCurrentElement();
                }
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    return OoxmlUnescaped(text);
}

} // namespace

// Holds the archive and the bytes unpacked so far, over every part read for this workbook,
// including each ReadSheet.
struct XlsxWorkbook::Parts {
    QByteArray bytes; // the archive, which libzip reads in place
    zip_t* zip = nullptr;
    // Only successful reads add to this count; a refused part adds nothing.
    qint64 unpacked = 0;

    ~Parts() {
        if (zip) {
            zip_discard(zip);
        }
    }

    // Opens the archive; false when the bytes are none.
    bool Open(const QByteArray& archive) {
        // Kept in the member because the buffer source reads it in place and must not outlive it;
        // with the third argument 0, libzip never frees it.
        bytes = archive;
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source =
            zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        if (source) {
            zip = zip_open_from_source(source, ZIP_RDONLY, &error);
            // A failed open leaves the source with the caller, so it is freed here; on success the
            // archive owns it.
            if (!zip) {
                zip_source_free(source);
            }
        }
        zip_error_fini(&error);
        return zip != nullptr;
    }

    std::optional<zip_uint64_t> Find(const QString& name) const {
        // Looked up without case, so "XL/Workbook.xml" is found as "xl/workbook.xml".
        const zip_int64_t index = zip_name_locate(zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
        return index < 0 ? std::nullopt : std::optional<zip_uint64_t>(zip_uint64_t(index));
    }

    // A whole part, unpacked within the limits; its size is read, never believed. libzip
    // checks the part's checksum as its end is read.
    std::optional<QString> Read(const QString& name, QByteArray* out) {
        out->clear();
        const auto index = Find(name);
        if (!index) {
            return Damaged(QStringLiteral("brak części %1").arg(Part(name)));
        }
        const QString tooLarge = QStringLiteral("część %1 skoroszytu ma po rozpakowaniu ponad "
                                                "%2 MB: to nie jest arkusz tabel")
                                     .arg(Part(name));
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip, *index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
            stat.size > zip_uint64_t(kMaxXlsxPartSize)) {
            return tooLarge.arg(kMaxXlsxPartSize / (1024 * 1024));
        }
        zip_file_t* file = zip_fopen_index(zip, *index, 0);
        if (!file) {
            return Damaged(QStringLiteral("części %1 nie można rozpakować").arg(Part(name)));
        }
        // The room is the smaller of the part limit and what the workbook-wide limit still allows,
        // so after earlier reads even a small part can be refused for the total.
        const qint64 room = std::min(kMaxXlsxPartSize, kMaxXlsxUnpacked - unpacked);
        std::optional<QString> problem;
        while (true) {
            char chunk[65536];
            const zip_int64_t got = zip_fread(file, chunk, sizeof chunk);
            if (got < 0) {
                problem = Damaged(QStringLiteral("części %1 nie można rozpakować (zła suma "
                                                 "kontrolna albo dane)")
                                      .arg(Part(name)));
                break;
            }
            if (got == 0) {
                break;
            }
            out->append(chunk, qsizetype(got));
            if (out->size() > room) {
                // A room below the part limit means the workbook-wide limit was reached, so that
                // limit is named.
                problem = room < kMaxXlsxPartSize
                              ? QStringLiteral("skoroszyt ma po rozpakowaniu ponad %1 MB: to nie "
                                               "jest arkusz tabel")
                                    .arg(kMaxXlsxUnpacked / (1024 * 1024))
                              : tooLarge.arg(kMaxXlsxPartSize / (1024 * 1024));
                break;
            }
        }
        zip_fclose(file);
        if (problem) {
            out->clear();
            return problem;
        }
        unpacked += out->size();
        return std::nullopt;
    }
};

XlsxWorkbook::XlsxWorkbook() = default;
XlsxWorkbook::~XlsxWorkbook() = default;

bool LooksLikeZip(QByteArrayView bytes) {
    // The two signatures a zip archive starts with: a first entry, or the end record of an empty
    // archive.
    return bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06");
}

std::optional<QString> XlsxWorkbook::Open(const QByteArray& bytes) {
    // Cleared first, so a second Open keeps nothing of the first.
    sheets_.clear();
    strings_.clear();
    parts_ = std::make_unique<Parts>();
    if (!LooksLikeZip(bytes) || !parts_->Open(bytes)) {
        parts_.reset();
        return QStringLiteral("nie jest skoroszytem .xlsx (to nie archiwum zip albo jest "
                              "uszkodzone)");
    }
    if (zip_get_num_entries(parts_->zip, 0) > kMaxXlsxEntries) {
        return QStringLiteral("skoroszyt ma ponad %1 części: to nie jest arkusz tabel")
            .arg(kMaxXlsxEntries);
    }

    const QString workbookPart = QStringLiteral("xl/workbook.xml");
    const QString relationsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
    QByteArray data;
    if (const auto error = parts_->Read(workbookPart, &data)) {
        return error;
    }
    // Sheets as xl/workbook.xml lists them: name and relationship id, in the order that sheets_
    // keeps.
    struct Listed {
        QString name;
        QString id;
    };
    std::vector<Listed> listed;
    {
        QXmlStreamReader xml(data);
        while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::DTD) {
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
                listed.push_back({xml.attributes().value(QLatin1String("name")).toString(),
                                  RelationshipId(xml.attributes())});
            }
        }
        if (const auto problem = XmlProblem(xml, workbookPart)) {
            return problem;
        }
    }
    if (const auto error = parts_->Read(relationsPart, &data)) {
        return error;
    }
    std::map<QString, QString> targets; // relationship id: part
    QString sharedStrings;
    {
        QXmlStreamReader xml(data);
        while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::DTD) {
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
                const QXmlStreamAttributes a = xml.attributes();
                // External targets lie outside the archive and name no part, so they are left out;
                // a repeated Id keeps its last target.
                if (a.value(QLatin1String("TargetMode")) == QLatin1String("External")) {
                    continue;
                }
                const QString part = PartOf(a.value(QLatin1String("Target")).toString());
                targets[a.value(QLatin1String("Id")).toString()] = part;
                if (a.value(QLatin1String("Type")).endsWith(QLatin1String("/sharedStrings"))) {
                    sharedStrings = part;
                }
            }
        }
        if (const auto problem = XmlProblem(xml, relationsPart)) {
            return problem;
        }
    }
    // Every listed sheet must resolve to a part, else the whole workbook is refused; the sheet
    // parts themselves are read only by ReadSheet.
    for (const Listed& sheet : listed) {
        const auto target = targets.find(sheet.id);
        if (target == targets.end()) {
            return Damaged(
                QStringLiteral("arkusz %1 nie ma swojej części").arg(QuotedValue(sheet.name)));
        }
        sheets_.push_back({sheet.name, target->second});
    }
    if (sheets_.empty()) {
        return Damaged(QStringLiteral("brak arkuszy"));
    }

    // Read even when no relationship names it, if the archive holds it. With neither, strings_
    // stays empty and any shared-string cell refuses its sheet.
    if (sharedStrings.isEmpty() && parts_->Find(QStringLiteral("xl/sharedStrings.xml"))) {
        sharedStrings = QStringLiteral("xl/sharedStrings.xml");
    }
    if (!sharedStrings.isEmpty()) {
        if (const auto error = parts_->Read(sharedStrings, &data)) {
            return error;
        }
        QXmlStreamReader xml(data);
        while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::DTD) {
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                // Stored by position, since "s" cells refer to items by index from 0.
                strings_ << StringItem(xml);
            }
        }
        if (const auto problem = XmlProblem(xml, sharedStrings)) {
            return problem;
        }
    }
    return std::nullopt;
}

QStringList XlsxWorkbook::SheetNames() const {
    QStringList names;
    for (const Sheet& sheet : sheets_) {
        names << sheet.name;
    }
    return names;
}

std::optional<QString> XlsxWorkbook::ReadSheet(int index, std::vector<Csv::Record>* records) {
    records->clear();
    // Refused without an open archive, or for an index outside the listed sheets.
    if (!parts_ || index < 0 || size_t(index) >= sheets_.size()) {
        return Damaged(QStringLiteral("brak arkusza"));
    }
    const Sheet& sheet = sheets_[size_t(index)];
    QByteArray data;
    if (const auto error = parts_->Read(sheet.part, &data)) {
        return error;
    }
    const QString where = QStringLiteral("arkusz %1").arg(QuotedValue(sheet.name));
    QXmlStreamReader xml(data);
    int rowNumber = 0;
    std::optional<QString> refusal;
    // Called on a <row> start and reads its cells to the row's end. A record is added only when
    // some cell has text, so empty rows are dropped and don't count toward kMaxXlsxRows. The
    // record keeps the sheet's row number, not its position among the records.
    auto readRow = [&] {
        const QString r = xml.attributes().value(QLatin1String("r")).toString();
        // Without r, the row follows the last one. An r that is no number gives 0, refused as out
        // of order, like a row at or before the last or past 1048576.
        const int number = r.isEmpty() ? rowNumber + 1 : r.toInt();
        if (number <= rowNumber || number > 1048576) {
            refusal =
                Damaged(QStringLiteral("%1: wiersze nie po kolei (%2)").arg(where, QuotedValue(r)));
            return;
        }
        rowNumber = number;
        Csv::Record record{rowNumber, {}};
        int column = -1;
        bool hasValue = false;
        while (!refusal && xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("c")) {
                xml.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes a = xml.attributes();
            const QString reference = a.value(QLatin1String("r")).toString();
            // A cell without r takes the next column; a reference ColumnOf cannot read gives -1,
            // which is never after the last column and is refused.
            const int at = reference.isEmpty() ? column + 1 : ColumnOf(reference);
            if (at <= column) {
                refusal = Damaged(QStringLiteral("%1, wiersz %2: komórki nie po kolei (%3)")
                                      .arg(where)
                                      .arg(rowNumber)
                                      .arg(QuotedValue(reference)));
                return;
            }
            column = at;
            const QString type = a.value(QLatin1String("t")).toString();
            QString value;
            QString inlineText;
            // <v> holds the value, also a formula's last result, and <is> an inline string.
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("v")) {
                    value = xml.readElementText();
                } else if (xml.name() == QLatin1String("is")) {
                    inlineText = StringItem(xml);
                } else {
                    xml.skipCurrentElement(); // a formula, whose last value <v> holds
                }
            }
            QString text;
            // <v> holds an index into strings_; blanks around it are allowed, and anything that is
            // not an index in range refuses the sheet.
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int item = value.trimmed().toInt(&ok);
                if (!ok || item < 0 || item >= strings_.size()) {
                    refusal = Damaged(QStringLiteral("%1, komórka %2%3: brak tekstu nr %4")
                                          .arg(where, ColumnName(column))
                                          .arg(rowNumber)
                                          .arg(QuotedValue(value)));
                    return;
                }
                text = strings_[item];
            } else if (type == QLatin1String("inlineStr")) {
                text = inlineText;
            } else if (type == QLatin1String("str")) {
                text = OoxmlUnescaped(value);
            } else {
                text = value; // a number, a truth value, an error such as "#N/A"
            }
            // Empty cells are dropped before the column limit is checked, so empty cells past it
            // are accepted.
            if (text.isEmpty()) {
                continue;
            }
            if (column >= kMaxXlsxColumns) {
                refusal = QStringLiteral("%1, komórka %2%3: wartość dalej niż kolumna %4")
                              .arg(where, ColumnName(column))
                              .arg(rowNumber)
                              .arg(ColumnName(kMaxXlsxColumns - 1));
                return;
            }
            // Gaps become empty fields, so a field's index is its column: values in A and C give
            // "a", "", "c".
            while (record.fields.size() < column) {
                record.fields << QString();
            }
            record.fields << text;
            hasValue = true;
        }
        if (hasValue) {
            if (records->size() >= size_t(kMaxXlsxRows)) {
                refusal = QStringLiteral("%1 ma ponad %2 wierszy z wartościami: to nie jest "
                                         "arkusz tabeli")
                              .arg(where)
                              .arg(kMaxXlsxRows);
                return;
            }
            records->push_back(std::move(record));
        }
    };
    // Stops at the first refusal, possibly inside a row; the rest of the XML is then not checked.
    while (!refusal && !xml.atEnd() && xml.readNext() != QXmlStreamReader::DTD) {
        if (xml.isStartElement() && xml.name() == QLatin1String("row")) {
            readRow();
        }
    }
    if (!refusal) {
        refusal = XmlProblem(xml, sheet.part);
    }
    // A refused sheet leaves no records, never some of them.
    if (refusal) {
        records->clear();
    }
    return refusal;
}
