#include "commissioningreport.h"

#include "checksection.h"
#include "codes.h"
#include "cp1250.h"
#include "model.h"
#include "projectdiff.h"
#include "projectfile.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include <QTextCursor>
#include <QTextTable>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

constexpr double kBodyPoints = 8.5;
constexpr double kHeaderPoints = 7.5;
// Each pass lays the document out and places the page breaks it calls for; two or three
// settle them. The bound only keeps a layout that would not settle from running on.
constexpr int kMaxPaginationPasses = 8;

QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// A name as the user typed it: the panel's padding is not part of it.
QString Name(const QByteArray& stored) {
    QByteArray name = stored;
    while (name.endsWith(' ')) {
        name.chop(1);
    }
    return Cp1250::Decode(name);
}

QString Password(const QByteArray& password, bool show) {
    return show ? Cp1250::Decode(password) : QString(password.size(), QChar('*'));
}

QString OrDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("—") : text;
}

// A table of the body: an optional title row over its columns, the header cells, then
// rows; cells are plain text. The title and header rows are repeated on the next page
// when the table runs onto it.
class HtmlTable {
  public:
    // pageBreak: the table begins a new page. widths: of the columns, in percent of the
    // page's width; none or 0: as their texts need.
    explicit HtmlTable(const QStringList& header, const QString& title = {}, bool pageBreak = false,
                       const std::vector<int>& widths = {})
        : columns_(int(header.size())) {
        html_ = QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" "
                               "cellpadding=\"1\" style=\"border-collapse: collapse; "
                               "border-color: #808080;%1\"><thead>")
                    .arg(pageBreak ? QStringLiteral(" page-break-before: always;") : QString());
        if (!title.isEmpty()) {
            html_ += QStringLiteral("<tr><th align=\"left\" colspan=\"%1\">%2</th></tr>")
                         .arg(columns_)
                         .arg(Escaped(title));
        }
        html_ += QStringLiteral("<tr>");
        for (qsizetype i = 0; i < header.size(); ++i) {
            html_ += QStringLiteral("<th align=\"left\" bgcolor=\"#e8e8e8\"%1>%2</th>")
                         .arg(size_t(i) < widths.size() && widths[size_t(i)] > 0
                                  ? QStringLiteral(" width=\"%1%\"").arg(widths[size_t(i)])
                                  : QString(),
                              Escaped(header[i]));
        }
        html_ += QStringLiteral("</tr>");
        html_ += QStringLiteral("</thead>");
    }
    void Row(const QStringList& cells, bool emphasised = false) {
        html_ += emphasised ? QStringLiteral("<tr bgcolor=\"#f4f4f4\">") : QStringLiteral("<tr>");
        for (const QString& c : cells) {
            html_ += emphasised ? QStringLiteral("<td><b>%1</b></td>").arg(Escaped(c))
                                : QStringLiteral("<td>%1</td>").arg(Escaped(c));
        }
        html_ += QStringLiteral("</tr>");
    }
    QString Html() const { return html_ + QStringLiteral("</table>"); }

  private:
    int columns_;
    QString html_;
};

QString Heading(const QString& text) {
    return QStringLiteral("<h3 style=\"margin-top: 10px; margin-bottom: 4px;\">%1</h3>")
        .arg(Escaped(text));
}

// The gap before a table that has its title in its first row.
const QString kGap = QStringLiteral("<p style=\"margin-top: 8px; margin-bottom: 0px;\"></p>");

QString Paragraph(const QString& text) {
    return QStringLiteral("<p style=\"margin-top: 2px; margin-bottom: 2px;\">%1</p>")
        .arg(Escaped(text));
}

// "0-6, 8, 10-13": ascending numbers as ranges.
QString Ranges(const std::vector<int>& numbers) {
    QStringList parts;
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) {
            ++j;
        }
        parts << (i == j ? QString::number(numbers[i])
                         : QStringLiteral("%1–%2").arg(numbers[i]).arg(numbers[j]));
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

// The rows of a table by key, as the grid shows them: each field's display text.
std::map<int, std::vector<QByteArray>> RowsByKey(const TableStore& store) {
    std::map<int, std::vector<QByteArray>> rows;
    const int keyField = store.Schema().keyField;
    store.ForEachRowInOrder([&](const Row& row) {
        std::vector<QByteArray> fields;
        for (int f = 0; f < store.FieldCount(); ++f) {
            fields.push_back(store.FieldText(row, f));
        }
        rows.emplace(row[size_t(keyField)].number, std::move(fields));
    });
    return rows;
}

QString Shown(TableId table, int field, const std::vector<QByteArray>& row) {
    return DisplayText(table, field, row[size_t(field)]);
}

// The switching conditions as a document written in Polish says them; the grids keep the
// panel program's own texts.
QString ConditionText(int field, const std::vector<QByteArray>& row) {
    const int code = row[size_t(field)].toInt();
    if (field == MUW::zalaczanie && code == 2) {
        return QStringLiteral("alarm 2-go stopnia");
    }
    if (field == MUW::zalaczanie && code == 3) {
        return QStringLiteral("elementy w alarmie 2-go stopnia");
    }
    if (field == MUW::wylaczanie && code == 1) {
        return QStringLiteral("koniec warunku załączenia");
    }
    return Shown(TableId::MUW, field, row);
}

QString Globals(const Project& project, const ReportOptions& options) {
    const GlobalSettings& g = project.globals;
    HtmlTable t({QStringLiteral("Ustawienie"), QStringLiteral("Wartość"),
                 QStringLiteral("Ustawienie"), QStringLiteral("Wartość")});
    const QString minutes = QStringLiteral("mm:ss");
    // The level passwords named as the main window's "Hasła:" panel names them.
    t.Row({QStringLiteral("TAR"), g.TAR.toString(minutes), QStringLiteral("Hasła: Poziom 1"),
           Password(g.passwordLevel1, options.showPasswords)});
    t.Row({QStringLiteral("TP"), g.TP.toString(minutes), QStringLiteral("Hasła: Poziom 2"),
           Password(g.passwordLevel2, options.showPasswords)});
    t.Row({QStringLiteral("TS"), g.TS.toString(minutes), QStringLiteral("Hasła: Poziom 3"),
           Password(g.passwordLevel3, options.showPasswords)});
    // A value the project's file did not hold is said so, not shown as a setting.
    const auto held = [&g](GlobalItem item, const QString& text) {
        return AbsentSettingText(g, item).value_or(text);
    };
    t.Row({QStringLiteral("TSA"), g.TSA.toString(minutes), QStringLiteral("Personel"),
           held(GlobalItem::staffPresent,
                Codes(GlobalFlag::staffPresent)[g.staffPresent ? 1 : 0].text)});
    t.Row(
        {QStringLiteral("Automatyczna zmiana"),
         held(GlobalItem::autoChange, Codes(GlobalFlag::autoChange)[g.autoChange ? 1 : 0].text),
         QStringLiteral("Czas automatycznej zmiany"),
         held(GlobalItem::autoChangeTime, g.autoChangeTime.toString(QStringLiteral("HH:mm:ss")))});
    return Heading(QStringLiteral("Ustawienia centrali")) + t.Html() +
           (options.showPasswords ? QString()
                                  : Paragraph(QStringLiteral("Hasła poziomów są zakryte.")));
}

// The addresses of one zone (or of none) the report lists, and how many detectors and
// manual call points of it are in the system.
struct ZoneSection {
    int zone = NO_ZONE;
    QString title;
    std::vector<int> addresses;
    int detectors = 0;
    int callPoints = 0;
};

QString Detectors(int n) {
    return CountOf(n, QStringLiteral("czujka"), QStringLiteral("czujki"), QStringLiteral("czujek"));
}

QString CallPoints(int n) {
    return QStringLiteral("%1 ROP").arg(n);
}

struct Contents {
    std::map<int, std::vector<QByteArray>> zones;
    std::map<int, std::vector<QByteArray>> addresses;
    std::vector<ZoneSection> sections; // by zone, the addresses in no zone last
    std::vector<int> unused;           // addresses outside the system
};

Contents Gather(const Project& project, const ReportOptions& options) {
    Contents c;
    c.zones = RowsByKey(project.Strefy);
    c.addresses = RowsByKey(project.Tabela);
    std::map<int, ZoneSection> byZone;
    for (const auto& [number, row] : c.addresses) {
        const bool inSystem = row[Tabela::w_systemie] != "0";
        if (!inSystem) {
            c.unused.push_back(number);
        }
        if (!inSystem && !options.allAddresses) {
            continue;
        }
        const int zone = row[Tabela::nr_str].toInt();
        ZoneSection& section = byZone[zone >= 1 && zone <= Strefy::kRows ? zone : NO_ZONE];
        section.addresses.push_back(number);
        if (inSystem) {
            (row[Tabela::typ_adr] == "0" ? section.callPoints : section.detectors) += 1;
        }
    }
    for (auto& [zone, section] : byZone) {
        section.zone = zone;
        if (zone == NO_ZONE) {
            section.title = QStringLiteral("Bez strefy");
        } else {
            const auto& z = c.zones.at(zone);
            section.title =
                QStringLiteral("Strefa %1: %2, %3")
                    .arg(zone)
                    .arg(Name(z[Strefy::nazwa_strefy]), Shown(TableId::Strefy, Strefy::typ_str, z));
            if (Shown(TableId::Strefy, Strefy::blok_str, z) == QLatin1String("TAK")) {
                section.title += QStringLiteral(", strefa zablokowana");
            }
        }
        c.sections.push_back(std::move(section));
    }
    return c;
}

// Where the pages break: per table that may be cut (a zone's section, the devices, the
// subordinate panels), the rows at which it goes on under its title marked "(cd.)" on the
// next page, and whether it begins a page (its title would stay alone at the foot of one);
// and whether the lines to sign do.
struct Cuts {
    std::set<int> splits; // first rows of the continued parts
    bool newPage = false;
    bool operator==(const Cuts&) const = default;
};

struct Pagination {
    std::map<int, Cuts> tables;
    bool signaturesOnNewPage = false;

    Cuts Of(int section) const {
        const auto found = tables.find(section);
        return found == tables.end() ? Cuts{} : found->second;
    }
};

// The tables of the executive devices and of the subordinate panels among the tables
// Pagination cuts (the others are the zones' sections, by their index).
constexpr int kDevicesSection = -1;
constexpr int kSubPanelsSection = -2;

// A table the pagination may cut where a page ends: its rows, the title over its first part
// and the one over each continued part.
struct PagedRows {
    int section;
    QString title;
    QString continuedTitle;
    QStringList header;
    std::vector<QStringList> rows;
    std::vector<int> widths = {}; // of the columns, in percent; none: as their texts need
};

// One part of such a table, rows `first` to `last`.
struct TablePart {
    int section;
    int first;
    int last;
    int table; // its place among the document's tables
};

// The rows over a part's addresses: its title and the column titles.
constexpr int kHeaderRows = 2;

struct Body {
    QString html;
    std::vector<TablePart> parts;
    int signatures = -1; // the table of the lines to sign
};

// The parts of a table as the pagination cuts it, each with its title and column titles;
// `gap` goes before the first part. A continued part begins its page, and so does a first
// part that the pagination moves there whole.
QString PagedTableHtml(const PagedRows& t, const Pagination& pagination, const QString& gap,
                       int* tables, std::vector<TablePart>* parts) {
    const Cuts cuts = pagination.Of(t.section);
    std::vector<int> starts{0};
    starts.insert(starts.end(), cuts.splits.begin(), cuts.splits.end());
    QString html;
    const int count = int(t.rows.size());
    for (size_t p = 0; p < starts.size(); ++p) {
        const int first = starts[p];
        const int last = p + 1 < starts.size() ? starts[p + 1] - 1 : count - 1;
        HtmlTable table(t.header, first == 0 ? t.title : t.continuedTitle,
                        first > 0 || cuts.newPage, t.widths);
        for (int i = first; i <= last; ++i) {
            table.Row(t.rows[size_t(i)]);
        }
        // Between two tables a block must stand: the gap before the first part, a hairline
        // before a continued one (more could run onto the next page and, the table breaking
        // the page once more, leave that one empty).
        html += first == 0 ? gap
                           : QStringLiteral("<p style=\"margin: 0px; font-size: 1pt;\">&nbsp;</p>");
        html += table.Html();
        parts->push_back({t.section, first, last, (*tables)++});
    }
    return html;
}

QString ZonesAndAddresses(const Contents& c, const ReportOptions& options,
                          const Pagination& pagination, int* tables,
                          std::vector<TablePart>* parts) {
    QString html = Heading(options.allAddresses ? QStringLiteral("Strefy i adresy")
                                                : QStringLiteral("Strefy i adresy w systemie"));
    if (c.sections.empty()) {
        html += Paragraph(QStringLiteral("Żaden adres nie jest w systemie."));
    } else {
        // The counts of every zone first, for the one who takes the building over.
        HtmlTable summary({QStringLiteral("Strefa"), QStringLiteral("Nazwa"), QStringLiteral("Typ"),
                           QStringLiteral("Czujki w systemie"), QStringLiteral("ROP w systemie")});
        int detectors = 0;
        int callPoints = 0;
        for (const ZoneSection& section : c.sections) {
            if (section.zone == NO_ZONE) {
                summary.Row({QStringLiteral("—"), QStringLiteral("bez strefy"), QString(),
                             QString::number(section.detectors),
                             QString::number(section.callPoints)});
            } else {
                const auto& z = c.zones.at(section.zone);
                summary.Row({QString::number(section.zone), Name(z[Strefy::nazwa_strefy]),
                             Shown(TableId::Strefy, Strefy::typ_str, z),
                             QString::number(section.detectors),
                             QString::number(section.callPoints)});
            }
            detectors += section.detectors;
            callPoints += section.callPoints;
        }
        summary.Row({QStringLiteral("Razem"), QString(), QString(), QString::number(detectors),
                     QString::number(callPoints)},
                    true);
        html += summary.Html();
        ++*tables;
    }
    // A table per zone, cut where a page ends: a page then draws only the few tables it
    // shows, and a zone continued on the next page has its heading there too.
    const QStringList header{QStringLiteral("Adres"), QStringLiteral("Nazwa"),
                             QStringLiteral("Typ adresu"), QStringLiteral("W systemie"),
                             QStringLiteral("Blokada")};
    for (int s = 0; s < int(c.sections.size()); ++s) {
        const ZoneSection& section = c.sections[size_t(s)];
        PagedRows rows{
            s,
            QStringLiteral("%1; w systemie: %2, %3")
                .arg(section.title, Detectors(section.detectors), CallPoints(section.callPoints)),
            section.title + QStringLiteral(" (cd.)"),
            header,
            {}};
        for (int number : section.addresses) {
            const auto& a = c.addresses.at(number);
            rows.rows.push_back({QString::number(number), Name(a[Tabela::nazwa_adr]),
                                 Shown(TableId::Tabela, Tabela::typ_adr, a),
                                 Shown(TableId::Tabela, Tabela::w_systemie, a),
                                 Shown(TableId::Tabela, Tabela::blok_adr, a)});
        }
        html += PagedTableHtml(rows, pagination, kGap, tables, parts);
    }
    if (!options.allAddresses && !c.unused.empty()) {
        html += Paragraph(QStringLiteral("Adresy poza systemem (%1): %2.")
                              .arg(c.unused.size())
                              .arg(Ranges(c.unused)));
    }
    std::vector<int> emptyZones;
    for (const auto& [number, z] : c.zones) {
        if (z[Strefy::zdef_str] == "0") {
            emptyZones.push_back(number);
        }
    }
    if (!emptyZones.empty()) {
        html += Paragraph(QStringLiteral("Strefy bez adresów (%1): %2.")
                              .arg(emptyZones.size())
                              .arg(Ranges(emptyZones)));
    }
    return html;
}

// A switching element named: "STR: 01 PARTER", "ADR: 007 KORYTARZ 1".
QString Element(const Contents& c, const std::vector<QByteArray>& device, int field) {
    const QString shown = Shown(TableId::MUW, field, device);
    const int code = device[size_t(field)].toInt();
    QString name;
    if (code >= ZoneElementCode(1) && code <= ZoneElementCode(Strefy::kRows)) {
        if (const auto z = c.zones.find(code - ZoneElementCode(0)); z != c.zones.end()) {
            name = Name(z->second[Strefy::nazwa_strefy]);
        }
    } else if (code >= AddressElementCode(0) && code < AddressElementCode(Tabela::kRows)) {
        if (const auto a = c.addresses.find(code - AddressElementCode(0)); a != c.addresses.end()) {
            name = Name(a->second[Tabela::nazwa_adr]);
        }
    }
    return name.trimmed().isEmpty() ? shown : shown + QChar(' ') + name;
}

QString Devices(const Project& project, const Contents& c, const Pagination& pagination,
                int* tables, std::vector<TablePart>* parts) {
    const QString caption = QStringLiteral("Urządzenia wykonawcze");
    PagedRows rows{kDevicesSection,
                   caption,
                   caption + QStringLiteral(" (cd.)"),
                   {QStringLiteral("UW"), QStringLiteral("Nazwa"), QStringLiteral("W syst."),
                    QStringLiteral("Styki"), QStringLiteral("Załączanie"),
                    QStringLiteral("Wyłączanie"), QStringLiteral("T_D"), QStringLiteral("Wył STOP"),
                    QStringLiteral("Elementy"), QStringLiteral("Test pętli")},
                   {},
                   // A name (12 characters) and a condition on one line where they can be.
                   {0, 16, 0, 0, 17, 15}};
    for (const auto& [number, d] : RowsByKey(project.MUW)) {
        QStringList elements;
        for (int f : {MUW::el_zal_1, MUW::el_zal_2, MUW::el_zal_3, MUW::el_zal_4}) {
            if (Shown(TableId::MUW, f, d) != QLatin1String("---")) {
                elements << Element(c, d, f);
            }
        }
        rows.rows.push_back(
            {UwLabel(number), Name(d[MUW::nazwa_uw]), Shown(TableId::MUW, MUW::w_systemie, d),
             Shown(TableId::MUW, MUW::styki, d), ConditionText(MUW::zalaczanie, d),
             ConditionText(MUW::wylaczanie, d), Shown(TableId::MUW, MUW::czas_t_d, d),
             Shown(TableId::MUW, MUW::wyl_stop, d),
             elements.isEmpty() ? QStringLiteral("---") : elements.join(QStringLiteral(", ")),
             Shown(TableId::MUW, MUW::test_petli, d)});
    }
    return PagedTableHtml(rows, pagination, kGap, tables, parts);
}

QString SubPanels(const Project& project, const Pagination& pagination, int* tables,
                  std::vector<TablePart>* parts) {
    const QString caption = QStringLiteral("Centrale podrzędne");
    PagedRows rows{kSubPanelsSection,
                   caption,
                   caption + QStringLiteral(" (cd.)"),
                   {QStringLiteral("Centrala podrzędna"), QStringLiteral("W systemie")},
                   {}};
    for (const auto& [number, c] : RowsByKey(project.CP)) {
        rows.rows.push_back({QString::number(number), Shown(TableId::CP, CP::w_systemie, c)});
    }
    return PagedTableHtml(rows, pagination, kGap, tables, parts);
}

// The lines to sign for the engineer, the owner's representative and the inspector, in one
// table with the sentence over them, so that they are never parted by a page break.
QString Signatures(const ReportOptions& options, bool pageBreak) {
    const QString line = QStringLiteral("..............................................");
    const auto cell = [&](const QString& role, const QString& name) {
        return QStringLiteral("<td width=\"33%\"><p style=\"margin-bottom: 14px;\"><b>%1</b></p>"
                              "<p>%2<br/><small>imię i nazwisko</small></p>"
                              "<p style=\"margin-top: 24px;\">%3<br/><small>data i podpis"
                              "</small></p></td>")
            .arg(Escaped(role), name.isEmpty() ? line : Escaped(name), line);
    };
    return QStringLiteral("<p style=\"margin-top: 10px; margin-bottom: 0px;\"></p>"
                          "<table width=\"100%\" border=\"0\" cellspacing=\"0\" "
                          "cellpadding=\"2\"%1><tr><td colspan=\"3\"><p style=\"margin-bottom: "
                          "8px;\">Konfigurację wprowadził i sprawdził uruchamiający; "
                          "przedstawiciel właściciela obiektu i inspektor potwierdzają jej "
                          "przekazanie.</p></td></tr><tr>%2%3%4</tr></table>")
        .arg(pageBreak ? QStringLiteral(" style=\"page-break-before: always;\"") : QString(),
             cell(QStringLiteral("Uruchamiający"), options.engineer),
             cell(QStringLiteral("Przedstawiciel właściciela obiektu"), QString()),
             cell(QStringLiteral("Inspektor"), QString()));
}

// What the report says of the comparisons made: with the panel, or that none was made
// since the project last changed; a comparison with a file besides, named as such.
QString ComparisonStatement(const ReportOptions& options) {
    QString html = Paragraph(options.comparison && options.comparison->withPanel
                                 ? options.comparison->Statement()
                                 : QStringLiteral("Konfiguracji nie porównano z centralą po "
                                                  "ostatniej zmianie projektu."));
    if (options.fileComparison && !options.fileComparison->withPanel) {
        html += Paragraph(options.fileComparison->Statement());
    }
    return html;
}

Body BodyHtml(const Project& project, const ReportOptions& options, const Contents& contents,
              const Pagination& pagination) {
    Body body;
    int tables = 0;
    QString& html = body.html;
    html = QStringLiteral("<h2 style=\"margin-bottom: 6px;\">Protokół konfiguracji "
                          "centrali KVN80</h2>");
    HtmlTable about({QStringLiteral("Obiekt"), QStringLiteral("Uruchamiający"),
                     QStringLiteral("Plik projektu"), QStringLiteral("Wydrukowano")});
    about.Row({OrDash(options.site), OrDash(options.engineer), options.projectFile,
               options.printed.toString(QStringLiteral("dd.MM.yyyy HH:mm"))});
    html += about.Html();
    ++tables;
    html += ComparisonStatement(options);
    html += Globals(project, options);
    ++tables;
    html += ZonesAndAddresses(contents, options, pagination, &tables, &body.parts);
    html += Devices(project, contents, pagination, &tables, &body.parts);
    html += SubPanels(project, pagination, &tables, &body.parts);
    html += PlanCheckSection(project); // lists, no tables: the pagination's count holds
    html += Signatures(options, pagination.signaturesOnNewPage);
    body.signatures = tables++;
    return body;
}

// The document's tables in their order (none of them nested).
std::vector<QTextTable*> TablesOf(QTextDocument& document) {
    std::vector<QTextTable*> tables;
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            tables.push_back(table);
        }
    }
    return tables;
}

// The pagination the document as it is laid out now calls for, found from the heights of
// the rows: each table that may be cut is cut where a page is full, a continued part
// beginning at the next page's top under its titles; a table whose titles and first row
// would not fit at a page's foot begins the next page (the subordinate panels, four rows,
// go over whole); so do the lines to sign. The tables are taken in order, each where the
// cuts before it will move it. Makes `pagination` so and returns whether it changed: the
// next layout then checks it again.
bool Repaginate(const QTextDocument& document, const std::vector<QTextTable*>& tables,
                const Body& body, Pagination& pagination) {
    const double pageHeight = document.pageSize().height();
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    const auto pageOf = [&](double y) { return int(y / pageHeight); };
    const auto topOf = [&](QTextTable* table, int row) {
        return layout->blockBoundingRect(table->cellAt(row, 0).firstCursorPosition().block()).top();
    };
    // Where a row ends: its tallest cell's last line.
    const auto bottomOf = [&](QTextTable* table, int row) {
        double bottom = 0;
        for (int column = 0; column < table->columns(); ++column) {
            const QTextBlock block = table->cellAt(row, column).lastCursorPosition().block();
            bottom = std::max(bottom, layout->blockBoundingRect(block).bottom());
        }
        return bottom;
    };
    // The block just before a table: the gap, or a continued part's hairline.
    const auto before = [&](QTextTable* table) {
        QTextCursor cursor = table->firstCursorPosition();
        cursor.movePosition(QTextCursor::PreviousBlock);
        return layout->blockBoundingRect(cursor.block());
    };
    if (tables.empty() || std::any_of(body.parts.begin(), body.parts.end(), [&](const auto& part) {
            return part.table >= int(tables.size());
        })) {
        return false;
    }
    // Measured once: how far under the gap a table's titles begin, and where the first row
    // of a part at a page's top stands.
    double underGap = 0;
    double carried = -1;
    for (const TablePart& part : body.parts) {
        QTextTable* table = tables[size_t(part.table)];
        if (part.first == 0 && !pagination.Of(part.section).newPage) {
            underGap = std::max(underGap, topOf(table, 0) - before(table).bottom());
        }
        if (part.first > 0 && carried < 0 && table->rows() > kHeaderRows) {
            carried = topOf(table, kHeaderRows) - pageOf(topOf(table, 0)) * pageHeight;
        }
    }
    // Before any cut, a table that runs onto the next page has its titles repeated there by
    // the layout, nearly where a continued part has them.
    for (size_t t = 0; carried < 0 && t < tables.size(); ++t) {
        QTextTable* table = tables[t];
        const int firstPage = pageOf(topOf(table, 0));
        for (int row = kHeaderRows; row < table->rows(); ++row) {
            if (pageOf(topOf(table, row)) != firstPage) {
                carried = topOf(table, row) - pageOf(topOf(table, row)) * pageHeight + underGap;
                break;
            }
        }
    }

    Pagination wanted;
    // How far what follows will move from where it is now, by the cuts placed before it.
    double shift = 0;
    for (size_t i = 0; i < body.parts.size();) {
        const int section = body.parts[i].section;
        std::vector<const TablePart*> group;
        for (; i < body.parts.size() && body.parts[i].section == section; ++i) {
            group.push_back(&body.parts[i]);
        }
        // The heights the rows take, one after the other, whatever the parts now.
        std::vector<double> heights;
        std::vector<double> lines; // a row's own height, where it runs onto the next page
        double gap = 0;
        double shortest = -1;
        double frameBelow = 0;
        for (const TablePart* part : group) {
            QTextTable* table = tables[size_t(part->table)];
            const int rows = table->rows();
            for (int row = kHeaderRows; row < rows; ++row) {
                const double top = topOf(table, row);
                const double bottom = bottomOf(table, row);
                double height = -1;
                if (row + 1 < rows && pageOf(topOf(table, row + 1)) == pageOf(top) &&
                    pageOf(bottom - 1) == pageOf(top)) {
                    height = topOf(table, row + 1) - top;
                    gap = std::max(gap, height - (bottom - top));
                    shortest = shortest < 0 ? height : std::min(shortest, height);
                }
                heights.push_back(height);
                lines.push_back(bottom - top);
            }
            frameBelow = std::max(frameBelow, layout->frameBoundingRect(table).bottom() -
                                                  bottomOf(table, rows - 1));
        }
        for (size_t r = 0; r < heights.size(); ++r) {
            if (heights[r] < 0) {
                // A row cut by a page holds more lines than it shows on either: one page's
                // worth at most, which does not happen with these tables.
                heights[r] = std::min(lines[r] + gap, pageHeight / 2);
            }
        }
        if (heights.empty()) {
            continue;
        }
        // Room kept at a page's foot for the frame under the last row and the block after
        // the table, which must not run onto the next page.
        const double margin = frameBelow + std::max(shortest, 0.0);
        QTextTable* first = tables[size_t(group.front()->table)];
        const double titles = topOf(first, kHeaderRows) - topOf(first, 0);
        const double atTop = carried >= 0 ? carried : titles + 2 * underGap;
        // Where the titles would stand without a page break before them.
        double y = shift + (pagination.Of(section).newPage ? before(first).bottom() + underGap
                                                           : topOf(first, 0));
        int page = pageOf(y);
        Cuts cuts;
        if (y + titles + heights[0] > (page + 1) * pageHeight - margin) {
            cuts.newPage = true;
            ++page;
            y = page * pageHeight + atTop - titles;
        }
        y += titles;
        for (size_t r = 0; r < heights.size(); ++r) {
            if (r > 0 && y + heights[r] > (page + 1) * pageHeight - margin) {
                cuts.splits.insert(int(r));
                ++page;
                y = page * pageHeight + atTop;
            }
            y += heights[r];
        }
        if (section == kSubPanelsSection && !cuts.splits.empty()) {
            cuts = {{}, true};
        }
        QTextTable* last = tables[size_t(group.back()->table)];
        shift = y - (bottomOf(last, last->rows() - 1) + gap);
        if (cuts != Cuts{}) {
            wanted.tables[section] = cuts;
        }
    }
    if (body.signatures >= 0 && body.signatures < int(tables.size())) {
        QTextTable* table = tables[size_t(body.signatures)];
        const double height = bottomOf(table, table->rows() - 1) - topOf(table, 0);
        const double y = shift + (pagination.signaturesOnNewPage ? before(table).bottom() + underGap
                                                                 : topOf(table, 0));
        wanted.signaturesOnNewPage = y + height > (pageOf(y) + 1) * pageHeight;
    }
    const bool changed = wanted.tables != pagination.tables ||
                         wanted.signaturesOnNewPage != pagination.signaturesOnNewPage;
    pagination = wanted;
    return changed;
}

QFont ReportFont(double points) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    // Without shaping, "fi" stays two letters: the PDF's text can be searched for it.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

bool IsDirectionFormatting(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

ReportOptions CleanedOptions(const ReportOptions& options) {
    ReportOptions clean = options;
    clean.site = ReportLine(options.site).trimmed();
    clean.engineer = ReportLine(options.engineer).trimmed();
    clean.projectFile = ReportLine(options.projectFile);
    clean.programVersion = ReportLine(options.programVersion);
    return clean;
}

} // namespace

QString ReportLine(const QString& text) {
    QString line;
    line.reserve(text.size());
    for (char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph || IsDirectionFormatting(c)) {
            line += QChar(' ');
        } else {
            line += QString::fromUcs4(&c, 1);
        }
    }
    return line;
}

std::unique_ptr<QTextDocument> BuildReport(const Project& project, const ReportOptions& given,
                                           QPaintDevice* device, const QSizeF& pageBody) {
    const ReportOptions options = CleanedOptions(given);
    auto document = std::make_unique<QTextDocument>();
    if (device) {
        // The layout measures its fonts on the device it prints on; measured on the
        // screen, the text would come out at a fraction of its size.
        document->documentLayout()->setPaintDevice(device);
    }
    document->setDefaultFont(ReportFont(kBodyPoints));
    document->setDocumentMargin(0);
    const Contents contents = Gather(project, options);
    Pagination pagination;
    if (!pageBody.isEmpty()) {
        document->setPageSize(pageBody);
    }
    for (int pass = 0; pass < kMaxPaginationPasses; ++pass) {
        const Body body = BodyHtml(project, options, contents, pagination);
        document->setHtml(body.html);
        if (pageBody.isEmpty() || !Repaginate(*document, TablesOf(*document), body, pagination)) {
            break;
        }
    }
    return document;
}

void SetReportPageLayout(QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
}

int PrintReport(const Project& project, const ReportOptions& given, QPagedPaintDevice& device) {
    const ReportOptions options = CleanedOptions(given);
    const QRectF page = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const QFont headerFont = ReportFont(kHeaderPoints);
    const QFontMetricsF metrics(headerFont, &device);
    const double line = metrics.lineSpacing();
    const double headerHeight = line * 1.8;
    const double footerHeight = line * 1.8;
    const QSizeF body(page.width(), page.height() - headerHeight - footerHeight);
    const std::unique_ptr<QTextDocument> built = BuildReport(project, options, &device, body);
    QTextDocument& document = *built;
    const int pages = document.pageCount();

    QPainter painter;
    if (!painter.begin(&device)) {
        return 0;
    }
    // A long site is shortened, never the file, the time of printing or the version.
    const QString separator = QStringLiteral("  |  ");
    const QString rest =
        separator + QStringLiteral("%1  |  wydrukowano %2  |  %3")
                        .arg(QFileInfo(options.projectFile).fileName(),
                             options.printed.toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                             options.programVersion);
    const double siteWidth =
        std::max(page.width() - metrics.horizontalAdvance(rest), page.width() / 4);
    const QString header =
        metrics.elidedText(OrDash(options.site), Qt::ElideRight, siteWidth) + rest;
    for (int i = 0; i < pages; ++i) {
        if (i > 0) {
            device.newPage();
        }
        painter.setFont(headerFont);
        painter.setPen(Qt::black);
        const QRectF headerRect(0, 0, page.width(), line);
        painter.drawText(headerRect, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(header, Qt::ElideMiddle, page.width()));
        painter.drawLine(QPointF(0, line * 1.3), QPointF(page.width(), line * 1.3));
        const QRectF footerRect(0, page.height() - line, page.width(), line);
        painter.drawText(footerRect, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Strona %1 z %2").arg(i + 1).arg(pages));

        painter.save();
        painter.translate(0, headerHeight - i * body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, i * body.height(), body.width(), body.height());
        painter.setClipRect(context.clip);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
    }
    painter.end();
    return pages;
}

PdfResult WriteReportPdf(const Project& project, const ReportOptions& options,
                         const QString& path) {
    // Laid out in memory, then written as every file of the program is: a fifo or a device
    // refused, the old file replaced in one step, the system's reason in Polish.
    if (const auto refusal = OutputRefusal(path)) {
        return {false, 0, *refusal};
    }
    QByteArray bytes;
    int pages = 0;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setCreator(options.programVersion);
        writer.setTitle(QStringLiteral("Protokół konfiguracji centrali KVN80"));
        SetReportPageLayout(writer);
        pages = PrintReport(project, options, writer);
    }
    if (pages == 0) {
        return {false, 0, QStringLiteral("nie udało się przygotować stron raportu")};
    }
    if (const auto reason = WriteFileAtomically(path, bytes)) {
        return {false, 0, *reason};
    }
    return {true, pages, {}};
}
