#pragma once

#include "tablestore.h"

// The four project tables: their fields in the order of the data model, their named
// indexes and their keys. The field enums are the field numbers in the table store.

namespace Tabela {
enum Field {
    nr_str,
    nazwa_strefy,
    typ_str,
    zdef_str,
    blok_str,
    nr_adr,
    nazwa_adr,
    typ_adr,
    w_systemie,
    blok_adr,
};
constexpr int kRows = 500;
constexpr int kFirstKey = 0;
const TableSchema& Schema();
} // namespace Tabela

namespace Strefy {
enum Field { nr_str, nazwa_strefy, typ_str, zdef_str, blok_str };
constexpr int kRows = 50;
constexpr int kFirstKey = 1;
const TableSchema& Schema();
} // namespace Strefy

namespace MUW {
enum Field {
    nr_uw,
    nazwa_uw,
    w_systemie,
    zalaczanie,
    wylaczanie,
    test_petli,
    czas_t_d,
    el_zal_1,
    el_zal_2,
    el_zal_3,
    el_zal_4,
    styki,
    wyl_stop,
};
constexpr int kRows = 20;
constexpr int kFirstKey = 1;
const TableSchema& Schema();
} // namespace MUW

namespace CP {
enum Field { nr_cp, w_systemie };
constexpr int kRows = 4;
constexpr int kFirstKey = 1;
const TableSchema& Schema();
} // namespace CP

// A zone number that names no zone.
constexpr int NO_ZONE = 51;

// The four tables; Describe (tabledescription.h) tells everything else about each.
enum class TableId { Tabela, Strefy, MUW, CP };
constexpr TableId kAllTables[] = {TableId::Tabela, TableId::Strefy, TableId::MUW, TableId::CP};
