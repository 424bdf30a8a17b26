#include "gridcolumns.h"

const std::vector<ColumnTitle>& GridColumnTitles(TableId table) {
    static const std::vector<ColumnTitle> addresses{
        {Tabela::nr_str, QStringLiteral("Nr strefy")},
        {Tabela::nazwa_strefy, QStringLiteral("Nazwa strefy")},
        {Tabela::typ_str, QStringLiteral("Typ strefy")},
        {Tabela::zdef_str, QStringLiteral("Zdef str")},
        {Tabela::blok_str, QStringLiteral("Blok str")},
        {Tabela::nr_adr, QStringLiteral("Nr adresu")},
        {Tabela::nazwa_adr, QStringLiteral("Nazwa adresu")},
        {Tabela::typ_adr, QStringLiteral("Typ adresu")},
        {Tabela::w_systemie, QStringLiteral("W systemie")},
        {Tabela::blok_adr, QStringLiteral("Blok adr")},
    };
    static const std::vector<ColumnTitle> zones{
        {Strefy::nr_str, QStringLiteral("Nr strefy")},
        {Strefy::nazwa_strefy, QStringLiteral("Nazwa strefy")},
        {Strefy::typ_str, QStringLiteral("Typ strefy")},
        {Strefy::zdef_str, QStringLiteral("Zdef str")},
        {Strefy::blok_str, QStringLiteral("Blok str")},
    };
    static const std::vector<ColumnTitle> devices{
        {MUW::nr_uw, QStringLiteral("Nr UW")},
        {MUW::nazwa_uw, QStringLiteral("Nazwa UW")},
        {MUW::w_systemie, QStringLiteral("W systemie")},
        {MUW::styki, QStringLiteral("Styki")},
        {MUW::zalaczanie, QStringLiteral("Załączanie")},
        {MUW::wylaczanie, QStringLiteral("Wyłączanie")},
        {MUW::czas_t_d, QStringLiteral("T_D")},
        {MUW::wyl_stop, QStringLiteral("Wył STOP 1 min")},
        {MUW::el_zal_1, QStringLiteral("El z-w UW 1")},
        {MUW::el_zal_2, QStringLiteral("El z-w UW 2")},
        {MUW::el_zal_3, QStringLiteral("El z-w UW 3")},
        {MUW::el_zal_4, QStringLiteral("El z-w UW 4")},
        {MUW::test_petli, QStringLiteral("Test pętli")},
    };
    static const std::vector<ColumnTitle> panels{
        {CP::nr_cp, QStringLiteral("Nr CP")},
        {CP::w_systemie, QStringLiteral("W systemie")},
    };
    switch (table) {
    case TableId::Tabela:
        return addresses;
    case TableId::Strefy:
        return zones;
    case TableId::MUW:
        return devices;
    case TableId::CP:
        return panels;
    }
    Q_UNREACHABLE();
}
