#include "tabledescription.h"

#include "model.h"

namespace {

QByteArray KeyIndexOf(const TableSchema& schema) {
    return "i_" + QByteArray(schema.fields[size_t(schema.keyField)].name);
}

// A name column's hint: what it holds, then the rule of its characters.
QString NameHint(const char* what) {
    return QString::fromUtf8(what) + QLatin1Char('\n') + NameRuleText();
}

const QString kAll = QStringLiteral("Możliwe");
const QString kInSystem = QStringLiteral("W systemie");
const QString kBlocked = QStringLiteral("Zablokowane");

TableDescription MakeTabela() {
    using namespace Tabela;
    return {TableId::Tabela,
            Schema().name,
            QStringLiteral("Adresy"),
            &Schema(),
            kRows,
            kFirstKey,
            KeyIndexOf(Schema()),
            0,
            {{nr_str, "Nr strefy", "numer strefy", 45},
             {nazwa_strefy, "Nazwa strefy", "nazwa strefy", 90},
             {typ_str, "Typ strefy", "typ strefy", 47},
             {zdef_str, "Zdef str", "strefa zdefiniowana", 40},
             {blok_str, "Blok str", "blokada strefy", 39},
             {nr_adr, "Nr adresu", "numer adresu", 43},
             {nazwa_adr, "Nazwa adresu", NameHint("nazwa adresu"), 87},
             {typ_adr, "Typ adresu", "typ adresu", 108},
             {w_systemie, "W systemie", "w systemie", 43},
             {blok_adr, "Blok adr", "blokada adresu", 43}},
            {{kAll, {}}, {kInSystem, "w_systemie <> 0"}, {kBlocked, "blok_adr = 1"}},
            0,
            &Project::Tabela,
            &ViewState::addressFilter,
            &ViewState::addressSortColumn};
}

TableDescription MakeStrefy() {
    using namespace Strefy;
    return {
        TableId::Strefy,
        Schema().name,
        QStringLiteral("Strefy"),
        &Schema(),
        kRows,
        kFirstKey,
        KeyIndexOf(Schema()),
        Tabela::kRows,
        {{nr_str, "Nr strefy", "numer strefy", 37},
         {nazwa_strefy, "Nazwa strefy", NameHint("nazwa strefy"), 81},
         {typ_str, "Typ strefy", "typ strefy", 45},
         {zdef_str, "Zdef str", "strefa zdefiniowana", 33},
         {blok_str, "Blok str", "blokada strefy", 33}},
        {{kAll, {}}, {QStringLiteral("Zdefiniowane"), "zdef_str <> 0"}, {kBlocked, "blok_str = 1"}},
        // A project file that selected no option shows the blocked zones.
        2,
        &Project::Strefy,
        &ViewState::zoneFilter,
        &ViewState::zoneSortColumn};
}

TableDescription MakeMuw() {
    using namespace MUW;
    return {TableId::MUW,
            Schema().name,
            QStringLiteral("Urządzenia wykonawcze"),
            &Schema(),
            kRows,
            kFirstKey,
            KeyIndexOf(Schema()),
            Tabela::kRows + Strefy::kRows,
            {{nr_uw, "Nr UW", "numer UW", 37},
             {nazwa_uw, "Nazwa UW", NameHint("nazwa UW"), 81},
             {w_systemie, "W systemie", "w systemie", 42},
             {styki, "Styki", "styki", 36},
             {zalaczanie, "Załączanie", "warunek załączenia", 65},
             {wylaczanie, "Wyłączanie", "warunek wyłączenia", 63},
             {czas_t_d, "T_D", {}, 53},
             {wyl_stop, "Wył STOP 1 min", {}, 86},
             {el_zal_1, "El z-w UW 1", {}, 69},
             {el_zal_2, "El z-w UW 2", {}, 71},
             {el_zal_3, "El z-w UW 3", {}, 71},
             {el_zal_4, "El z-w UW 4", {}, 69},
             {test_petli, "Test pętli", "test pętli", 56}},
            {{kAll, {}}, {kInSystem, "w_systemie <> 0"}},
            0,
            &Project::MUW,
            &ViewState::muwFilter,
            &ViewState::muwSortColumn};
}

TableDescription MakeCp() {
    using namespace CP;
    return {TableId::CP,
            Schema().name,
            QStringLiteral("Centrale podrzędne"),
            &Schema(),
            kRows,
            kFirstKey,
            KeyIndexOf(Schema()),
            Tabela::kRows + Strefy::kRows + MUW::kRows,
            {{nr_cp, "Nr CP", {}, 0}, {w_systemie, "W systemie", {}, 0}},
            {{kAll, {}}, {kInSystem, "w_systemie <> 0"}},
            0,
            &Project::CP,
            &ViewState::cpFilter,
            &ViewState::cpSortColumn};
}

} // namespace

QByteArray TableDescription::SortIndex(int column) const {
    if (column < 0 || column >= int(columns.size())) {
        column = 0;
    }
    return "i_" + QByteArray(schema->fields[size_t(columns[size_t(column)].field)].name);
}

QByteArray TableDescription::FilterExpression(int choice) const {
    if (choice == kNoFilterChoice) {
        choice = filterWithoutChoice;
    }
    return choice >= 0 && choice < int(filters.size()) ? filters[size_t(choice)].expression
                                                       : QByteArray();
}

const TableDescription& Describe(TableId table) {
    static const TableDescription descriptions[] = {MakeTabela(), MakeStrefy(), MakeMuw(),
                                                    MakeCp()};
    static_assert(int(TableId::Tabela) == 0 && int(TableId::Strefy) == 1 &&
                  int(TableId::MUW) == 2 && int(TableId::CP) == 3);
    return descriptions[size_t(table)];
}

QString NameRuleText() {
    return QStringLiteral("do 12 znaków: A-Z, 0-9, spacja i ( ) * + , - . / : ; [ ] { }");
}

QString RefusedCharacterText(QChar c) {
    return QStringLiteral("Znak „%1” odrzucony – nazwa: %2").arg(c, NameRuleText());
}

QString NameFullText(int maxLength) {
    return QStringLiteral("%1. znak odrzucony – nazwa: %2").arg(maxLength + 1).arg(NameRuleText());
}
