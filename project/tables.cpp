/*
 * Builds the schemas of the four project tables and hands each out by reference. Every schema
 * lists its fields as name, type and the longest text the field keeps (0 where the field is not
 * text), names its key field, and gets one index per listed field through AddFieldIndexes. Each
 * Schema() keeps its table in a function-local static, so the first call builds it and later calls
 * return the same object.
 */
#include "tables.h"

namespace {

constexpr FieldType I = FieldType::Integer;
constexpr FieldType T = FieldType::Text;

// Indexes named "i_<field>" that order by that field, then by the key.
void AddFieldIndexes(TableSchema& schema, std::initializer_list<int> fields) {
    for (int f : fields) {
        std::vector<int> keys{f};
        if (f != schema.keyField) {
            keys.push_back(schema.keyField);
        }
        schema.indexes.push_back({"i_" + QByteArray(schema.fields[size_t(f)].name), keys});
    }
}

TableSchema MakeTabela() {
    // The zone fields are text here but integers in Strefy, so the same zone number is stored
    // differently in the two tables.
    TableSchema s{"Tabela",
                  {{"nr_str", I, 0},
                   {"nazwa_strefy", T, 12},
                   {"typ_str", T, 4},
                   {"zdef_str", T, 3},
                   {"blok_str", T, 3},
                   {"nr_adr", I, 0},
                   {"nazwa_adr", T, 12},
                   {"typ_adr", T, 50},
                   {"w_systemie", T, 7},
                   {"blok_adr", T, 3}},
                  {},
                  Tabela::nr_adr};
    using namespace Tabela;
    AddFieldIndexes(s, {nr_str, nazwa_strefy, typ_str, zdef_str, blok_str, nr_adr, nazwa_adr,
                        typ_adr, w_systemie, blok_adr});
    return s;
}

TableSchema MakeStrefy() {
    TableSchema s{"Strefy",
                  {{"nr_str", I, 0},
                   {"nazwa_strefy", T, 12},
                   {"typ_str", I, 0},
                   {"zdef_str", I, 0},
                   {"blok_str", I, 0}},
                  {},
                  Strefy::nr_str};
    using namespace Strefy;
    AddFieldIndexes(s, {nr_str, nazwa_strefy, typ_str, zdef_str, blok_str});
    return s;
}

TableSchema MakeMuw() {
    TableSchema s{"MUW",
                  {{"nr_uw", I, 0},
                   {"nazwa_uw", T, 12},
                   {"w_systemie", T, 3},
                   {"zalaczanie", T, 50},
                   {"wylaczanie", T, 50},
                   {"test_petli", T, 3},
                   {"czas_t_d", FieldType::Time, 0},
                   {"el_zal_1", T, 20},
                   {"el_zal_2", T, 20},
                   {"el_zal_3", T, 20},
                   {"el_zal_4", T, 20},
                   {"styki", T, 20},
                   {"wyl_stop", T, 20}},
                  {},
                  MUW::nr_uw};
    using namespace MUW;
    // Indexes are numbered by their place in this list, not by field number: here i_styki is index
    // 3 though styki is field 11.
    AddFieldIndexes(s, {nr_uw, nazwa_uw, w_systemie, styki, zalaczanie, wylaczanie, czas_t_d,
                        wyl_stop, el_zal_1, el_zal_2, el_zal_3, el_zal_4, test_petli});
    return s;
}

TableSchema MakeCp() {
    TableSchema s{"CP", {{"nr_cp", I, 0}, {"w_systemie", T, 20}}, {}, CP::nr_cp};
    AddFieldIndexes(s, {CP::nr_cp, CP::w_systemie});
    return s;
}

} // namespace

const TableSchema& Tabela::Schema() {
    static const TableSchema schema = MakeTabela();
    return schema;
}

const TableSchema& Strefy::Schema() {
    static const TableSchema schema = MakeStrefy();
    return schema;
}

const TableSchema& MUW::Schema() {
    static const TableSchema schema = MakeMuw();
    return schema;
}

const TableSchema& CP::Schema() {
    static const TableSchema schema = MakeCp();
    return schema;
}
