#include "listing.h"

#include "codes.h"
#include "cp1250.h"
#include "model.h"

#include <algorithm>
#include <map>

namespace {

QString Minutes(const QTime& t) {
    return t.toString(QStringLiteral("mm:ss"));
}

QString Password(const QByteArray& password, bool show) {
    return show ? Cp1250::Decode(password) : QString(password.size(), QChar('*'));
}

Listing Globals(const Project& project, const ListingOptions& options) {
    const GlobalSettings& g = project.globals;
    Listing l{QStringLiteral("Ustawienia"),
              {QStringLiteral("Ustawienie"), QStringLiteral("Wartość")},
              {}};
    l.rows.push_back({QStringLiteral("TAR"), Minutes(g.TAR)});
    l.rows.push_back({QStringLiteral("TP"), Minutes(g.TP)});
    l.rows.push_back({QStringLiteral("TS"), Minutes(g.TS)});
    l.rows.push_back({QStringLiteral("TSA"), Minutes(g.TSA)});
    l.rows.push_back(
        {QStringLiteral("Poziom 1"), Password(g.passwordLevel1, options.showPasswords)});
    l.rows.push_back(
        {QStringLiteral("Poziom 2"), Password(g.passwordLevel2, options.showPasswords)});
    l.rows.push_back(
        {QStringLiteral("Poziom 3"), Password(g.passwordLevel3, options.showPasswords)});
    l.rows.push_back(
        {QStringLiteral("Personel"), Codes(GlobalFlag::staffPresent)[g.staffPresent].text});
    l.rows.push_back(
        {QStringLiteral("auto. zm."), Codes(GlobalFlag::autoChange)[g.autoChange].text});
    l.rows.push_back(
        {QStringLiteral("Czas auto. zm."), g.autoChangeTime.toString(QStringLiteral("HH:mm:ss"))});
    return l;
}

struct Column {
    int field;
    const char* title;
};

Listing TableListing(const Project& project, TableId table, const char* title,
                     std::initializer_list<Column> columns) {
    Listing l{QString::fromUtf8(title), {}, {}};
    for (const Column& c : columns) {
        l.header << QString::fromUtf8(c.title);
    }
    // Rows in number order whatever the window's sort and filter.
    const TableStore& store = project.Table(table);
    const int key = store.Schema().keyField;
    std::map<int, QStringList> byKey;
    store.ForEachRowInOrder([&](const Row& row) {
        QStringList cells;
        for (const Column& c : columns) {
            cells << DisplayText(table, c.field, store.FieldText(row, c.field));
        }
        byKey.emplace(row[size_t(key)].number, cells);
    });
    for (auto& [number, cells] : byKey) {
        l.rows.push_back(cells);
    }
    return l;
}

QString CsvField(const QString& text) {
    if (!text.contains(QChar(',')) && !text.contains(QChar('"')) && !text.contains(QChar('\n')) &&
        !text.contains(QChar('\r'))) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QChar('"') + quoted + QChar('"');
}

} // namespace

std::vector<Listing> ProjectListings(const Project& project, const ListingOptions& options) {
    std::vector<Listing> listings;
    listings.push_back(Globals(project, options));
    listings.push_back(TableListing(project, TableId::Tabela, "Adresy",
                                    {{Tabela::nr_str, "Nr strefy"},
                                     {Tabela::nazwa_strefy, "Nazwa strefy"},
                                     {Tabela::typ_str, "Typ strefy"},
                                     {Tabela::zdef_str, "Zdef str"},
                                     {Tabela::blok_str, "Blok str"},
                                     {Tabela::nr_adr, "Nr adresu"},
                                     {Tabela::nazwa_adr, "Nazwa adresu"},
                                     {Tabela::typ_adr, "Typ adresu"},
                                     {Tabela::w_systemie, "W systemie"},
                                     {Tabela::blok_adr, "Blok adr"}}));
    listings.push_back(TableListing(project, TableId::Strefy, "Strefy",
                                    {{Strefy::nr_str, "Nr strefy"},
                                     {Strefy::nazwa_strefy, "Nazwa strefy"},
                                     {Strefy::typ_str, "Typ strefy"},
                                     {Strefy::zdef_str, "Zdef str"},
                                     {Strefy::blok_str, "Blok str"}}));
    listings.push_back(TableListing(project, TableId::MUW, "Urządzenia wykonawcze",
                                    {{MUW::nr_uw, "Nr UW"},
                                     {MUW::nazwa_uw, "Nazwa UW"},
                                     {MUW::w_systemie, "W systemie"},
                                     {MUW::styki, "Styki"},
                                     {MUW::zalaczanie, "Załączanie"},
                                     {MUW::wylaczanie, "Wyłączanie"},
                                     {MUW::czas_t_d, "T_D"},
                                     {MUW::wyl_stop, "Wył STOP 1 min"},
                                     {MUW::el_zal_1, "El z-w UW 1"},
                                     {MUW::el_zal_2, "El z-w UW 2"},
                                     {MUW::el_zal_3, "El z-w UW 3"},
                                     {MUW::el_zal_4, "El z-w UW 4"},
                                     {MUW::test_petli, "Test pętli"}}));
    listings.push_back(TableListing(project, TableId::CP, "Centrale podrzędne",
                                    {{CP::nr_cp, "Nr CP"}, {CP::w_systemie, "W systemie"}}));
    return listings;
}

QString FormatAligned(const std::vector<Listing>& listings) {
    QString out;
    for (const Listing& l : listings) {
        if (!out.isEmpty()) {
            out += QChar('\n');
        }
        out += l.title + QChar('\n');
        std::vector<qsizetype> widths(size_t(l.header.size()), 0);
        auto measure = [&](const QStringList& cells) {
            for (qsizetype i = 0; i < cells.size(); ++i) {
                widths[size_t(i)] = std::max(widths[size_t(i)], cells[i].size());
            }
        };
        measure(l.header);
        for (const QStringList& row : l.rows) {
            measure(row);
        }
        auto line = [&](const QStringList& cells) {
            QString text;
            for (qsizetype i = 0; i < cells.size(); ++i) {
                text +=
                    i + 1 < cells.size() ? cells[i].leftJustified(widths[size_t(i)] + 2) : cells[i];
            }
            out += text + QChar('\n');
        };
        line(l.header);
        for (const QStringList& row : l.rows) {
            line(row);
        }
    }
    return out;
}

QString FormatCsv(const std::vector<Listing>& listings) {
    QString out;
    for (const Listing& l : listings) {
        if (!out.isEmpty()) {
            out += QStringLiteral("\r\n");
        }
        auto line = [&](const QStringList& cells) {
            QStringList fields;
            for (const QString& c : cells) {
                fields << CsvField(c);
            }
            out += fields.join(QChar(',')) + QStringLiteral("\r\n");
        };
        line(l.header);
        for (const QStringList& row : l.rows) {
            line(row);
        }
    }
    return out;
}
