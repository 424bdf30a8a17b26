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

#include <map>
#include <vector>

namespace {

constexpr double kBodyPoints = 8.5;
constexpr double kHeaderPoints = 7.5;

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

// A table of the body: header cells, then rows; cells are plain text.
class HtmlTable {
  public:
    explicit HtmlTable(const QStringList& header) {
        html_ = QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" "
                               "cellpadding=\"1\" style=\"border-collapse: collapse; "
                               "border-color: #808080;\"><thead><tr>");
        for (const QString& h : header) {
            html_ +=
                QStringLiteral("<th align=\"left\" bgcolor=\"#e8e8e8\">%1</th>").arg(Escaped(h));
        }
        html_ += QStringLiteral("</tr></thead>");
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
    QString html_;
};

QString Heading(const QString& text) {
    return QStringLiteral("<h3 style=\"margin-top: 10px; margin-bottom: 4px;\">%1</h3>")
        .arg(Escaped(text));
}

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

QString Globals(const Project& project, const ReportOptions& options) {
    const GlobalSettings& g = project.globals;
    HtmlTable t({QStringLiteral("Ustawienie"), QStringLiteral("Wartość"),
                 QStringLiteral("Ustawienie"), QStringLiteral("Wartość")});
    const QString minutes = QStringLiteral("mm:ss");
    t.Row({QStringLiteral("TAR"), g.TAR.toString(minutes), QStringLiteral("Hasło poziomu 2"),
           Password(g.passwordLevel1, options.showPasswords)});
    t.Row({QStringLiteral("TP"), g.TP.toString(minutes), QStringLiteral("Hasło poziomu 3"),
           Password(g.passwordLevel2, options.showPasswords)});
    t.Row({QStringLiteral("TS"), g.TS.toString(minutes), QStringLiteral("Hasło poziomu 4"),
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

QString ZonesAndAddresses(const Project& project, const ReportOptions& options) {
    const auto zones = RowsByKey(project.Strefy);
    const auto addresses = RowsByKey(project.Tabela);
    // Addresses by zone (NO_ZONE last), in number order.
    std::map<int, std::vector<int>> byZone;
    std::vector<int> unused;
    for (const auto& [number, row] : addresses) {
        const bool inSystem = row[Tabela::w_systemie] != "0";
        if (!inSystem) {
            unused.push_back(number);
        }
        if (inSystem || options.allAddresses) {
            const int zone = row[Tabela::nr_str].toInt();
            byZone[zone >= 1 && zone <= Strefy::kRows ? zone : NO_ZONE].push_back(number);
        }
    }

    QString html = Heading(options.allAddresses ? QStringLiteral("Strefy i adresy")
                                                : QStringLiteral("Strefy i adresy w systemie"));
    // A table per zone: a page then draws only the few tables it shows.
    int shownAddresses = 0;
    for (const auto& [zone, numbers] : byZone) {
        QString title = QStringLiteral("Bez strefy");
        if (zone != NO_ZONE) {
            const auto& z = zones.at(zone);
            title =
                QStringLiteral("Strefa %1: %2, %3")
                    .arg(zone)
                    .arg(Name(z[Strefy::nazwa_strefy]), Shown(TableId::Strefy, Strefy::typ_str, z));
            if (Shown(TableId::Strefy, Strefy::blok_str, z) == QLatin1String("TAK")) {
                title += QStringLiteral(", strefa zablokowana");
            }
        }
        html += QStringLiteral("<p style=\"margin-top: 6px; margin-bottom: 2px;\"><b>%1</b></p>")
                    .arg(Escaped(title));
        HtmlTable t({QStringLiteral("Adres"), QStringLiteral("Nazwa"), QStringLiteral("Typ adresu"),
                     QStringLiteral("W systemie"), QStringLiteral("Blokada")});
        for (int number : numbers) {
            const auto& a = addresses.at(number);
            t.Row({QString::number(number), Name(a[Tabela::nazwa_adr]),
                   Shown(TableId::Tabela, Tabela::typ_adr, a),
                   Shown(TableId::Tabela, Tabela::w_systemie, a),
                   Shown(TableId::Tabela, Tabela::blok_adr, a)});
            ++shownAddresses;
        }
        html += t.Html();
    }
    if (shownAddresses == 0) {
        html += Paragraph(QStringLiteral("Żaden adres nie jest w systemie."));
    }
    if (!options.allAddresses && !unused.empty()) {
        html += Paragraph(QStringLiteral("Adresy poza systemem (%1): %2.")
                              .arg(unused.size())
                              .arg(Ranges(unused)));
    }
    std::vector<int> emptyZones;
    for (const auto& [number, z] : zones) {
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

QString Devices(const Project& project) {
    HtmlTable t({QStringLiteral("UW"), QStringLiteral("Nazwa"), QStringLiteral("W syst."),
                 QStringLiteral("Styki"), QStringLiteral("Załączanie"),
                 QStringLiteral("Wyłączanie"), QStringLiteral("T_D"), QStringLiteral("Wył STOP"),
                 QStringLiteral("Elementy"), QStringLiteral("Test pętli")});
    for (const auto& [number, d] : RowsByKey(project.MUW)) {
        QStringList elements;
        for (int f : {MUW::el_zal_1, MUW::el_zal_2, MUW::el_zal_3, MUW::el_zal_4}) {
            const QString e = Shown(TableId::MUW, f, d);
            if (e != QLatin1String("---")) {
                elements << e;
            }
        }
        t.Row({UwLabel(number), Name(d[MUW::nazwa_uw]), Shown(TableId::MUW, MUW::w_systemie, d),
               Shown(TableId::MUW, MUW::styki, d), Shown(TableId::MUW, MUW::zalaczanie, d),
               Shown(TableId::MUW, MUW::wylaczanie, d), Shown(TableId::MUW, MUW::czas_t_d, d),
               Shown(TableId::MUW, MUW::wyl_stop, d),
               elements.isEmpty() ? QStringLiteral("---") : elements.join(QStringLiteral(", ")),
               Shown(TableId::MUW, MUW::test_petli, d)});
    }
    return Heading(QStringLiteral("Urządzenia wykonawcze")) + t.Html();
}

QString SubPanels(const Project& project) {
    HtmlTable t({QStringLiteral("Centrala podrzędna"), QStringLiteral("W systemie")});
    for (const auto& [number, c] : RowsByKey(project.CP)) {
        t.Row({QString::number(number), Shown(TableId::CP, CP::w_systemie, c)});
    }
    return Heading(QStringLiteral("Centrale podrzędne")) + t.Html();
}

QFont ReportFont(double points) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    // Without shaping, "fi" stays two letters: the PDF's text can be searched for it.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

} // namespace

std::unique_ptr<QTextDocument> BuildReport(const Project& project, const ReportOptions& options,
                                           QPaintDevice* device) {
    auto document = std::make_unique<QTextDocument>();
    if (device) {
        // The layout measures its fonts on the device it prints on; measured on the
        // screen, the text would come out at a fraction of its size.
        document->documentLayout()->setPaintDevice(device);
    }
    document->setDefaultFont(ReportFont(kBodyPoints));
    document->setDocumentMargin(0);
    QString html = QStringLiteral("<h2 style=\"margin-bottom: 6px;\">Protokół konfiguracji "
                                  "centrali KVN80</h2>");
    HtmlTable about({QStringLiteral("Obiekt"), QStringLiteral("Uruchamiający"),
                     QStringLiteral("Plik projektu"), QStringLiteral("Wydrukowano")});
    about.Row({options.site.isEmpty() ? QStringLiteral("—") : options.site,
               options.engineer.isEmpty() ? QStringLiteral("—") : options.engineer,
               options.projectFile, options.printed.toString(QStringLiteral("dd.MM.yyyy HH:mm"))});
    html += about.Html();
    html += Paragraph(options.comparison
                          ? options.comparison->Statement()
                          : QStringLiteral("Konfiguracji nie porównano z centralą po ostatniej "
                                           "zmianie projektu."));
    html += Globals(project, options);
    html += ZonesAndAddresses(project, options);
    html += Devices(project);
    html += SubPanels(project);
    html += PlanCheckSection(project);
    html += QStringLiteral("<p style=\"margin-top: 24px;\">Konfigurację wprowadził i sprawdził: "
                           "%1</p><p style=\"margin-top: 24px;\">Data i podpis: "
                           "..................................................</p>")
                .arg(options.engineer.isEmpty()
                         ? QStringLiteral("..................................................")
                         : Escaped(options.engineer));
    document->setHtml(html);
    return document;
}

void SetReportPageLayout(QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
}

int PrintReport(const Project& project, const ReportOptions& options, QPagedPaintDevice& device) {
    const std::unique_ptr<QTextDocument> built = BuildReport(project, options, &device);
    QTextDocument& document = *built;
    const QRectF page = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const QFont headerFont = ReportFont(kHeaderPoints);
    const QFontMetricsF metrics(headerFont, &device);
    const double line = metrics.lineSpacing();
    const double headerHeight = line * 1.8;
    const double footerHeight = line * 1.8;
    const QSizeF body(page.width(), page.height() - headerHeight - footerHeight);
    document.setPageSize(body);
    const int pages = document.pageCount();

    QPainter painter;
    if (!painter.begin(&device)) {
        return 0;
    }
    const QString header = QStringLiteral("%1  |  %2  |  wydrukowano %3  |  %4")
                               .arg(options.site.isEmpty() ? QStringLiteral("—") : options.site,
                                    QFileInfo(options.projectFile).fileName(),
                                    options.printed.toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                                    options.programVersion);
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
