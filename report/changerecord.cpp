/*
 * Builds the change record as HTML and prints it. ChangeRecordHtml writes the identification
 * table, the before and after state, the list of differences, the retest lists with their sample,
 * the signature lines and a logbook entry. Build appends the cause-and-effect section and, when
 * asked, the walk-test sheet, then loads it all into a QTextDocument laid out on the target
 * device. PrintChangeRecord cleans the report options and gives PrintDocumentPages a builder for
 * the page body; WriteChangeRecordPdf runs that printing through WriteDocumentPdf.
 */
#include "changerecord.h"

#include "baseline.h"
#include "causeeffectsection.h"
#include "changeimpact.h"
#include "codes.h"
#include "cp1250.h"
#include "fingerprint.h"
#include "model.h"
#include "projectfile.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTextDocument>

#include <map>

namespace {

QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

QString Heading(const QString& text) {
    return QStringLiteral("<h3 style=\"margin-top: 10px; margin-bottom: 4px;\">%1</h3>")
        .arg(Escaped(text));
}

QString Paragraph(const QString& text) {
    return QStringLiteral("<p style=\"margin-top: 2px; margin-bottom: 2px;\">%1</p>")
        .arg(Escaped(text));
}

// An invalid time prints as a dash, so the cell is never left empty.
QString When(const QDateTime& time) {
    return time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QStringLiteral("—");
}

// A box to tick by hand.
const QString kBox = QStringLiteral("☐");
// A dotted blank to fill in by hand wherever a name, a date or a signature is not known.
const QString kDots = QStringLiteral("..................................................");

// Accumulates one HTML table: the constructor opens it and writes the header row inside thead, Row
// appends a row, and Html adds the closing tag to a copy, leaving the stored text unchanged.
class Table {
  public:
    // widths: the columns' shares in percent, empty for the layout's own.
    Table(const QStringList& header, const QList<int>& widths = {}) : widths_(widths) {
        html_ = QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" "
                               "cellpadding=\"2\" style=\"border-collapse: collapse; "
                               "border-color: #808080;\"><thead><tr>");
        // Header cells take the same widths as the body cells, column by column.
        for (int i = 0; i < header.size(); ++i) {
            html_ += QStringLiteral("<th align=\"left\" bgcolor=\"#e8e8e8\"%1>%2</th>")
                         .arg(Width(i), Escaped(header[i]));
        }
        html_ += QStringLiteral("</tr></thead>");
    }
    void Row(const QStringList& cells) {
        html_ += QStringLiteral("<tr>");
        for (int i = 0; i < cells.size(); ++i) {
            // Every cell is escaped, so cell text shows as written and carries no markup.
            html_ += QStringLiteral("<td%1>%2</td>").arg(Width(i), Escaped(cells[i]));
        }
        html_ += QStringLiteral("</tr>");
    }
    QString Html() const { return html_ + QStringLiteral("</table>"); }

  private:
    QString Width(int i) const {
        // Columns past the end of widths get no width attribute; e.g. with widths {14, 18}, a
        // third column is sized by the layout.
        return i < widths_.size() ? QStringLiteral(" width=\"%1%\"").arg(widths_[i]) : QString();
    }
    QList<int> widths_;
    QString html_;
};

// "adres 12", "strefa 3", "UW 11", "TAR": a changed item in a few words.
QString ItemWords(const Difference& d) {
    // An item with no table is shown by its text alone.
    if (!d.item.table) {
        return d.itemText;
    }
    switch (*d.item.table) {
    case TableId::Tabela:
        return QStringLiteral("adres ") + d.itemText;
    case TableId::Strefy:
        return QStringLiteral("strefa ") + d.itemText;
    case TableId::MUW:
        return QStringLiteral("UW ") + d.itemText;
    case TableId::CP:
        return QStringLiteral("centrala podrzędna ") + d.itemText;
    }
    // Reached only for a TableId value outside the four cases above.
    return d.itemText;
}

QString ChangedItems(const ProjectComparison& c) {
    QStringList items;
    for (const Difference& d : c.differences) {
        const QString words = ItemWords(d);
        // Keeps the order of first appearance and drops repeats, so an item with several changed
        // fields is named once.
        if (!items.contains(words)) {
            items << words;
        }
    }
    return items.join(QStringLiteral(", "));
}

QString Signatures(const QString& engineer) {
    const QString line =
        QStringLiteral("<tr><td width=\"45%\" style=\"padding-top: 22px;\">%1</td>"
                       "<td width=\"55%\" style=\"padding-top: 22px;\">%2</td></tr>");
    // Two signature rows, each with a name column and a date-and-signature column at 45% and 55%.
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" "
                          "style=\"margin-top: 10px;\">") +
           line.arg(QStringLiteral("Zmiany wprowadził i sprawdzenia wykonał:<br/>%1")
                        .arg(engineer.isEmpty() ? kDots : Escaped(engineer)),
                    QStringLiteral("Data i podpis: ") + kDots) +
           line.arg(QStringLiteral("Przedstawiciel użytkownika systemu:<br/>") + kDots,
                    QStringLiteral("Data i podpis: ") + kDots) +
           QStringLiteral("</table>");
}

} // namespace

QString ChangeRecordHtml(const Project& project, const Baseline& baseline,
                         const ChangeImpact& impact, const ChangeRecordOptions& options) {
    const ReportOptions& o = options.report;
    QString html = QStringLiteral("<h2 style=\"margin-bottom: 6px;\">Protokół zmian w "
                                  "konfiguracji centrali KVN80</h2>");
    Table about({QStringLiteral("Obiekt"), QStringLiteral("Wykonawca"),
                 QStringLiteral("Plik projektu"), QStringLiteral("Wydrukowano")});
    // Empty site and engineer print as a dash.
    about.Row({o.site.isEmpty() ? QStringLiteral("—") : o.site,
               o.engineer.isEmpty() ? QStringLiteral("—") : o.engineer, o.projectFile,
               When(o.printed)});
    html += about.Html();

    html += Heading(QStringLiteral("Stan przed zmianą i po zmianie"));
    const QString projectSum = ConfigurationFingerprint(project);
    Table states({QString(), QStringLiteral("Z dnia"), QStringLiteral("Suma konfiguracji"),
                  QStringLiteral("Konfiguracja")},
                 {14, 18, 14, 54});
    states.Row({QStringLiteral("Przed zmianą"), When(baseline.time), baseline.fingerprint,
                baseline.description});
    // With unsaved changes the date is the print time and the file name carries a note, since no
    // saved time belongs to this state.
    states.Row({QStringLiteral("Po zmianie"),
                options.projectUnsaved ? When(o.printed) : When(options.projectTime), projectSum,
                options.projectUnsaved ? o.projectFile + QStringLiteral(" (niezapisane zmiany)")
                                       : o.projectFile});
    html += states.Html();

    const ProjectComparison& c = impact.differences;
    html += Heading(QStringLiteral("Zmiany (%1)").arg(c.differences.size()));
    if (c.differences.empty()) {
        html += Paragraph(QStringLiteral("Konfiguracja nie różni się od stanu przed zmianą."));
    } else {
        Table changes({QStringLiteral("Tabela"), QStringLiteral("Pozycja"), QStringLiteral("Pole"),
                       QStringLiteral("Przed zmianą"), QStringLiteral("Po zmianie")},
                      {22, 8, 20, 25, 25});
        for (const Difference& d : c.differences) {
            // Secret values are masked unless passwords are to be shown; the stars keep each
            // value's length, e.g. a four-character value prints as "****".
            const bool mask = d.secret && !o.showPasswords;
            changes.Row({d.table, d.itemText, d.fieldText,
                         mask ? QString(d.first.size(), QChar('*')) : d.first,
                         mask ? QString(d.second.size(), QChar('*')) : d.second});
        }
        html += changes.Html();
    }

    html += Heading(QStringLiteral("Do ponownego sprawdzenia"));
    html += Paragraph(QStringLiteral("Najpierw wszystko, na co zmiana może wpływać (%1), potem "
                                     "próbka adresów w systemie, na które nie wpływa.")
                          .arg(impact.affected.size()));
    const QStringList checkHeader{QStringLiteral("Lp."), QStringLiteral("Element"),
                                  QStringLiteral("Powód"), QStringLiteral("Sprawdzono"),
                                  QStringLiteral("Uwagi")};
    const QList<int> checkWidths{5, 26, 31, 13, 25};
    // number runs on from the affected table into the sample table, so Lp. numbers both in one
    // sequence; e.g. three affected items make the sample start at 4.
    int number = 0;
    if (!impact.affected.empty()) {
        Table affected(checkHeader, checkWidths);
        for (const RetestItem& item : impact.affected) {
            affected.Row({QString::number(++number), item.title,
                          item.reasons.join(QStringLiteral("; ")), kBox, QString()});
        }
        html += affected.Html();
    } else {
        html += Paragraph(QStringLiteral("Zmiana nie wpływa na żaden element."));
    }
    html += QStringLiteral("<p style=\"margin-top: 8px; margin-bottom: 2px;\"><b>%1</b></p>")
                .arg(Escaped(QStringLiteral("Próbka adresów bez wpływu zmiany")));
    html += Paragraph(
        QStringLiteral("Wylosowano %1 z %2 adresów w systemie, na które zmiana nie wpływa (10 %, "
                       "w górę, nie więcej niż 50). Ziarno losowania: %3 (to samo ziarno "
                       "losuje tę samą próbkę).")
            .arg(impact.sample.size())
            .arg(impact.unaffected)
            .arg(impact.seed));
    // An empty sample adds no table; the paragraph above still reports 0 drawn.
    if (!impact.sample.empty()) {
        Table sample(checkHeader, checkWidths);
        for (const RetestItem& item : impact.sample) {
            sample.Row(
                {QString::number(++number), item.title, QStringLiteral("próbka"), kBox, QString()});
        }
        html += sample.Html();
    }
    html += Signatures(o.engineer);

    html += Heading(QStringLiteral("Wpis do książki eksploatacji"));
    // CountOf gets the count and three word forms; fileName drops the folder, so the entry names
    // the file alone.
    const QString work =
        QStringLiteral("zmiana konfiguracji centrali KVN80 (%1): %2 w %3; ponownie "
                       "sprawdzono %4 i próbkę %5 (ziarno %6).")
            .arg(QFileInfo(o.projectFile).fileName(),
                 CountOf(int(c.differences.size()), QStringLiteral("zmiana"),
                         QStringLiteral("zmiany"), QStringLiteral("zmian")),
                 CountOf(int(c.DifferingItems().size()), QStringLiteral("pozycji"),
                         QStringLiteral("pozycjach"), QStringLiteral("pozycjach")),
                 CountOf(int(impact.affected.size()), QStringLiteral("element"),
                         QStringLiteral("elementy"), QStringLiteral("elementów")),
                 CountOf(int(impact.sample.size()), QStringLiteral("adresu"),
                         QStringLiteral("adresów"), QStringLiteral("adresów")))
            .arg(impact.seed);
    // The logbook lines in printed order; with no differences the changed items read "brak".
    QStringList lines{
        QStringLiteral("Data: ") + kDots,
        QStringLiteral("Wykonane prace: ") + work,
        QStringLiteral("Zmienione elementy: ") +
            (c.differences.empty() ? QStringLiteral("brak") : ChangedItems(c)),
        QStringLiteral("Suma konfiguracji przed zmianą: %1, po zmianie: %2")
            .arg(baseline.fingerprint, projectSum),
        QStringLiteral("Wykonawca: %1    Podpis: %2")
            .arg(o.engineer.isEmpty() ? kDots : o.engineer, kDots),
    };
    // The entry is one bordered cell, so it prints as a single box with a black frame.
    html += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
                           "style=\"border-collapse: collapse; border-color: #000000;\"><tr><td>");
    for (const QString& line : lines) {
        html += Paragraph(line);
    }
    html += QStringLiteral("</td></tr></table>");
    return html;
}

// Groups every address row whose w_systemie text is not "0" by zone, and sorts each group by
// address number. The map keeps zones in ascending order; NO_ZONE is above every valid zone, so
// the group without a zone comes last.
QString WalkTestHtml(const Project& project) {
    // A sheet of its own, to carry round the building.
    QString html = QStringLiteral("<h3 style=\"margin-top: 0px; margin-bottom: 4px; "
                                  "page-break-before: always;\">Arkusz próby obchodowej</h3>");
    html += Paragraph(QStringLiteral("Każdy adres w systemie, po strefach: zaznaczyć po "
                                     "wywołaniu alarmu i wpisać godzinę."));
    std::map<int, std::vector<const Row*>> byZone;
    project.Tabela.ForEachRowInOrder([&](const Row& row) {
        if (project.Tabela.FieldText(row, Tabela::w_systemie) != "0") {
            const int zone = project.Tabela.FieldText(row, Tabela::nr_str).toInt();
            // Zone numbers outside 1 to NO_ZONE - 1, including text that toInt cannot read and
            // turns into 0, go to the NO_ZONE group.
            byZone[zone >= 1 && zone < NO_ZONE ? zone : NO_ZONE].push_back(&row);
        }
    });
    if (byZone.empty()) {
        return html + Paragraph(QStringLiteral("Żaden adres nie jest w systemie."));
    }
    // Stored names are CP1250 bytes; they are decoded and trimmed of surrounding blanks before
    // printing.
    auto name = [](const QByteArray& stored) { return Cp1250::Decode(stored).trimmed(); };
    for (auto& [zone, rows] : byZone) {
        // Sorted on the stored number, so address 10 comes after address 9.
        std::sort(rows.begin(), rows.end(), [](const Row* a, const Row* b) {
            return (*a)[Tabela::nr_adr].number < (*b)[Tabela::nr_adr].number;
        });
        QString title = QStringLiteral("Bez strefy");
        if (zone != NO_ZONE) {
            // A zone with no row in Strefy gets a title with an empty name.
            const Row* z = project.Strefy.RowWithKey(zone);
            title =
                QStringLiteral("Strefa %1: %2")
                    .arg(zone)
                    .arg(z ? name(project.Strefy.FieldText(*z, Strefy::nazwa_strefy)) : QString());
        }
        html += QStringLiteral("<p style=\"margin-top: 6px; margin-bottom: 2px;\"><b>%1</b></p>")
                    .arg(Escaped(title));
        // The six widths add up to 100%.
        Table t({QStringLiteral("Adres"), QStringLiteral("Nazwa"), QStringLiteral("Typ adresu"),
                 QStringLiteral("Sprawdzono"), QStringLiteral("Godzina"), QStringLiteral("Uwagi")},
                {8, 22, 22, 11, 11, 26});
        for (const Row* r : rows) {
            t.Row({QString::number((*r)[Tabela::nr_adr].number),
                   name(project.Tabela.FieldText(*r, Tabela::nazwa_adr)),
                   DisplayText(TableId::Tabela, Tabela::typ_adr,
                               project.Tabela.FieldText(*r, Tabela::typ_adr)),
                   kBox, QString(), QString()});
        }
        html += t.Html();
    }
    return html;
}

namespace {

QFont RecordFont(double points) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

std::unique_ptr<QTextDocument> Build(const Project& project, const Baseline& baseline,
                                     const ChangeImpact& impact, const ChangeRecordOptions& options,
                                     QPaintDevice* device, double width) {
    // Layout on the printing device makes the text measure as it will print; without a device the
    // document keeps its default layout.
    auto document = std::make_unique<QTextDocument>();
    if (device) {
        document->documentLayout()->setPaintDevice(device);
    }
    document->setDefaultFont(RecordFont(8.5));
    // No document margin, so the width handed in is the full width of the text.
    document->setDocumentMargin(0);
    QString html = ChangeRecordHtml(project, baseline, impact, options);
    // The matrix is measured on the same device and split for the same width, so its column groups
    // fit this page body.
    html += CauseEffectSection(project, MatrixMetrics(device), width);
    if (options.report.walkTest) {
        html += WalkTestHtml(project);
    }
    document->setHtml(html);
    return document;
}

} // namespace

int PrintChangeRecord(const Project& project, const Baseline& baseline, const ChangeImpact& impact,
                      const ChangeRecordOptions& given, QPagedPaintDevice& device) {
    // A copy is cleaned, so the caller's options stay as given.
    ChangeRecordOptions options = given;
    options.report = CleanedReportOptions(given.report);
    return PrintDocumentPages(
        project,
        [&](const QSizeF& body) {
            return Build(project, baseline, impact, options, &device, body.width());
        },
        options.report, QStringLiteral("protokół zmian"), device);
}

PdfResult WriteChangeRecordPdf(const Project& project, const Baseline& baseline,
                               const ChangeImpact& impact, const ChangeRecordOptions& options,
                               const QString& path) {
    // WriteDocumentPdf supplies the paged device; the printing callback gives back what
    // PrintChangeRecord returns for it.
    return WriteDocumentPdf(
        path, QStringLiteral("Protokół zmian w konfiguracji centrali KVN80"),
        options.report.programVersion, QStringLiteral("protokołu"), [&](QPagedPaintDevice& device) {
            return PrintChangeRecord(project, baseline, impact, options, device);
        });
}
