/*
 * Lays out the cause-and-effect matrix as HTML for the printed documents. MatrixColumnGroups packs
 * device columns greedily into groups whose measured widths fit beside the row heads.
 * CauseEffectSection then writes one table per group, and uses the same ColumnNeed and RowHeadNeed
 * measures to give every cell its percentage of the group's width. The column heads and the three
 * condition rows go inside thead. MatrixMetrics and MatrixWidth give the font measure and page
 * width the other two take, in the device's units.
 */
#include "causeeffectsection.h"

#include "causeeffect.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QStringList>

#include <algorithm>

namespace {

// Room a cell takes beyond its text: padding and borders.
double CellExtra(const QFontMetricsF& m) {
    // The width of two wide letters in the same font covers padding and borders, so the extra
    // grows with the font size.
    return m.horizontalAdvance(QStringLiteral("MM"));
}

double Widest(const QFontMetricsF& m, const QStringList& texts) {
    double w = 0;
    for (const QString& t : texts) {
        w = std::max(w, m.horizontalAdvance(t));
    }
    return w;
}

// A column's text may wrap at blanks in its conditions, never inside a word or a name.
double ColumnNeed(const QFontMetricsF& m, const MatrixColumn& c) {
    // The label line and the name are measured whole because the heads print them unbroken; the
    // conditions count only word by word because they may wrap at blanks; "(X)" sets a lowest
    // width for every column.
    QStringList pieces{QStringLiteral("UW ") + c.label, c.name, c.delay, QStringLiteral("(X)")};
    for (const QString& condition : {c.switchOn, c.switchOff}) {
        pieces += condition.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return Widest(m, pieces) + CellExtra(m);
}

double RowHeadNeed(const QFontMetricsF& m, const CauseEffectMatrix& matrix) {
    // The three fixed heads of the first column are measured with every row's head, so the column
    // fits the longest of them.
    QStringList heads{QStringLiteral("Strefa lub adres"), QStringLiteral("Załączanie"),
                      QStringLiteral("Wyłączanie")};
    for (const MatrixRow& r : matrix.rows) {
        heads << r.Head();
    }
    return Widest(m, heads) + CellExtra(m);
}

QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// Kept on one line.
QString Whole(const QString& text) {
    return Escaped(text).replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
}

// Broken between words only, never at a hyphen ("2-go"): a word joiner holds the parts.
QString Words(const QString& text) {
    return Escaped(text).replace(QStringLiteral("-"), QStringLiteral("-\u2060"));
}

QString Percent(double part, double whole) {
    // Shares below 1% are raised to 1%, so no column gets zero width; e.g. part 30 of whole 600
    // gives "5.0%".
    return QString::number(std::max(1.0, 100.0 * part / whole), 'f', 1) + QLatin1Char('%');
}

} // namespace

std::vector<std::vector<int>> MatrixColumnGroups(const CauseEffectMatrix& matrix,
                                                 const QFontMetricsF& metrics, double width) {
    // room can be negative when the row heads are wider than the page; the loop then gives each
    // column a group of its own.
    const double room = width - RowHeadNeed(metrics, matrix);
    std::vector<std::vector<int>> groups;
    double used = 0;
    for (int c = 0; c < int(matrix.columns.size()); ++c) {
        const double need = ColumnNeed(metrics, matrix.columns[size_t(c)]);
        // A new group starts at the first column or when the next column would pass room; a column
        // wider than room still gets a group. E.g. room 300 and needs 120, 150, 100 give groups
        // {0, 1} and {2}, since 270 fits and 370 does not.
        if (groups.empty() || (used + need > room && !groups.back().empty())) {
            groups.emplace_back();
            used = 0;
        }
        groups.back().push_back(c);
        used += need;
    }
    return groups;
}

QString CauseEffectSection(const Project& project, const QFontMetricsF& metrics, double width) {
    // The matrix is built once here; the column groups and every row below read this copy.
    const CauseEffectMatrix m = BuildCauseEffectMatrix(project);
    auto paragraph = [](const QString& text) {
        return QStringLiteral("<p style=\"margin-top: 2px; margin-bottom: 2px;\">%1</p>")
            .arg(Escaped(text));
    };
    // Nothing drives a device: a sentence says so where the section falls.
    if (m.columns.empty() || m.rows.empty()) {
        return QStringLiteral("<h3 style=\"margin-top: 10px; margin-bottom: 4px;\">Macierz "
                              "sterowań</h3>") +
               paragraph(m.columns.empty()
                             ? QStringLiteral("Żadne urządzenie wykonawcze nie jest w systemie.")
                             : QStringLiteral("Żadne urządzenie w systemie nie ma elementów "
                                              "załączających."));
    }
    // Pages of its own: its heading never stays alone at the foot of a page.
    QString html = QStringLiteral("<h3 style=\"margin-top: 0px; margin-bottom: 4px; "
                                  "page-break-before: always;\">Macierz sterowań</h3>");
    html += paragraph(QStringLiteral("Kolumny: urządzenia wykonawcze w systemie, pod nagłówkiem "
                                     "warunek załączenia, warunek wyłączenia i opóźnienie T_D. "
                                     "Wiersze: strefy i adresy, które nimi sterują. ") +
                      DriveLegend());
    // The row-head width is the same for every group, so it is measured once.
    const double rowHead = RowHeadNeed(metrics, m);
    const QString cell = QStringLiteral("<td align=\"center\" width=\"%1\">%2</td>");
    for (const std::vector<int>& group : MatrixColumnGroups(m, metrics, width)) {
        // groupWidth is the sum of the measured needs; each cell's percentage below is its share
        // of this sum, so the shares of one group add up to about 100%.
        double groupWidth = rowHead;
        for (int c : group) {
            groupWidth += ColumnNeed(metrics, m.columns[size_t(c)]);
        }
        // A few devices get room to spare, so that their conditions take fewer lines; the
        // table is never wider than the page.
        const double tableWidth = std::min(width, groupWidth * 1.5);
        // The table takes its share of the page; e.g. with width 600, a groupWidth of 300 gives
        // 450 and "75.0%", while 400 gives 600 and "100.0%".
        html += QStringLiteral("<table width=\"%1\" border=\"1\" cellspacing=\"0\" "
                               "cellpadding=\"1\" style=\"border-collapse: collapse; "
                               "border-color: #808080; font-size: %2pt; margin-top: 4px;\">"
                               "<thead><tr bgcolor=\"#e8e8e8\">")
                    .arg(Percent(tableWidth, width))
                    .arg(kMatrixPoints);
        html += QStringLiteral("<th align=\"left\" width=\"%1\">Strefa lub adres</th>")
                    .arg(Percent(rowHead, groupWidth));
        for (int c : group) {
            const MatrixColumn& col = m.columns[size_t(c)];
            html += QStringLiteral("<th align=\"center\" width=\"%1\">UW&nbsp;%2<br/>%3</th>")
                        .arg(Percent(ColumnNeed(metrics, col), groupWidth), Escaped(col.label),
                             Whole(col.name));
        }
        html += QStringLiteral("</tr>");
        // Member pointers let one loop write the three condition rows, each reading its own field
        // from every column of the group.
        const std::pair<QString, QString MatrixColumn::*> conditions[] = {
            {QStringLiteral("Załączanie"), &MatrixColumn::switchOn},
            {QStringLiteral("Wyłączanie"), &MatrixColumn::switchOff},
            {QStringLiteral("T_D"), &MatrixColumn::delay},
        };
        for (const auto& [title, text] : conditions) {
            html += QStringLiteral("<tr bgcolor=\"#f4f4f4\"><td>%1</td>").arg(Escaped(title));
            for (int c : group) {
                html += cell.arg(Percent(ColumnNeed(metrics, m.columns[size_t(c)]), groupWidth),
                                 Words(m.columns[size_t(c)].*text));
            }
            html += QStringLiteral("</tr>");
        }
        // The condition rows close the head, so they sit in thead with the device heads.
        html += QStringLiteral("</thead>");
        for (int r = 0; r < int(m.rows.size()); ++r) {
            const MatrixRow& row = m.rows[size_t(r)];
            QString head = Whole(row.Head());
            // A row that is not live gets a note under its head, worded for a zone or for an
            // address.
            if (!row.live) {
                head += row.zone ? QStringLiteral("<br/><i>bez adresów w systemie</i>")
                                 : QStringLiteral("<br/><i>poza systemem</i>");
            }
            html += QStringLiteral("<tr><td>%1</td>").arg(head);
            // c is the column's index in the whole matrix, not its place in the group, so At reads
            // the right cell.
            for (int c : group) {
                html += cell.arg(Percent(ColumnNeed(metrics, m.columns[size_t(c)]), groupWidth),
                                 DriveMark(m.At(r, c).drive));
            }
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table>");
    }
    return html;
}

QFontMetricsF MatrixMetrics(QPaintDevice* device) {
    // Family, size and shaping match the matrix's HTML text, so measured widths agree with the
    // laid-out tables.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(kMatrixPoints);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return QFontMetricsF(font, device);
}

double MatrixWidth(QPaintDevice* device) {
    // With no device, 180 mm at 96 units per inch gives about 680.3.
    return device ? device->width() : 180.0 / 25.4 * 96;
}
