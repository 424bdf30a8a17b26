/*
 * Ties each panel table to its set and get commands, its four transfer modes, its row encoder and
 * decoder, its request builder, item number reader and caption, in one static array, and finds an
 * entry by table, command or mode. EncodeRow, ItemRequest and DecodeReply pass their work to the
 * entry's functions; DecodeReply handles the clock, limits and staff replies itself.
 */
#include "paneltable.h"

#include "frame.h"
#include "model.h"
#include "transferengine.h"

#include <array>

namespace {

using namespace TransferModes;
namespace Cmd = PanelCommand;

// Addresses are named by their number in two bytes, the other items by their number
// less one in one byte.
int ItemFromWord(QByteArrayView data) {
    if (data.size() < 4) {
        return -1;
    }
    // A two-byte number: data "0102" gives 0x01 * 256 + 0x02 = 258; -1 when the data is short or
    // not hex.
    const auto high = HexPairValue(data[0], data[1]);
    const auto low = HexPairValue(data[2], data[3]);
    return high && low ? *high * 256 + *low : -1;
}

int ItemFromIndex(QByteArrayView data) {
    if (data.size() < 2) {
        return -1;
    }
    // One byte holding the number less one: "00" is item 1, "0F" item 16.
    const auto index = HexPairValue(data[0], data[1]);
    return index ? *index + 1 : -1;
}

QString AddressCaption(bool send, int number) {
    // %3d pads the number to three places, as %2d does for zones.
    return QString::asprintf(
        send ? "Ustawianie konfiguracji adresu %3d" : "Pobieranie konfiguracji adresu %3d", number);
}

QString ZoneCaption(bool send, int number) {
    return QString::asprintf(
        send ? "Ustawianie konfiguracji strefy %2d" : "Pobieranie konfiguracji strefy %2d", number);
}

QString DeviceCaption(bool send, int number) {
    // Group and position are printed side by side, so group 1 position 3 reads "UW 13".
    const UwPlace place = UwPlaceOf(number);
    return QString::asprintf(send ? "Ustawianie konfiguracji UW %d%d"
                                  : "Pobieranie konfiguracji UW %d%d",
                             place.group, place.position);
}

QString SubPanelCaption(bool send, int number) {
    return QString::asprintf(send ? "Ustawianie konfiguracji centrali podrzędnej %d"
                                  : "Pobieranie konfiguracji centrali podrzędnej %d",
                             number);
}

// In the order of TableId. Made on first use, after the project's descriptions.
const std::array<PanelTable, 4>& PanelTables() {
    // Entries follow TableId's order, which PanelTableOf relies on by indexing; the static is
    // built on the first call, so Describe must be ready by then.
    static const std::array<PanelTable, 4> tables{{
        {&Describe(TableId::Tabela), Cmd::SetAddress, Cmd::GetAddress, GetAllAddresses,
         SendAllAddresses, GetSelectedAddresses, SendSelectedAddresses, EncodeAddress,
         GetAddressRequest, ItemFromWord, DecodeAddress, AddressCaption},
        {&Describe(TableId::Strefy), Cmd::SetZone, Cmd::GetZone, GetAllZones, SendAllZones,
         GetSelectedZones, SendSelectedZones, EncodeZone, GetZoneRequest, ItemFromIndex, DecodeZone,
         ZoneCaption},
        {&Describe(TableId::MUW), Cmd::SetDevice, Cmd::GetDevice, GetAllDevices, SendAllDevices,
         GetSelectedDevices, SendSelectedDevices, EncodeDevice, GetDeviceRequest, ItemFromIndex,
         DecodeDevice, DeviceCaption},
        {&Describe(TableId::CP), Cmd::SetSubPanel, Cmd::GetSubPanel, GetAllSubPanels,
         SendAllSubPanels, GetSelectedSubPanels, SendSelectedSubPanels, EncodeSubPanel,
         GetSubPanelRequest, ItemFromIndex, DecodeSubPanel, SubPanelCaption},
    }};
    return tables;
}

} // namespace

const PanelTable& PanelTableOf(TableId table) {
    const PanelTable& entry = PanelTables()[size_t(table)];
    // Catches an entry put at the wrong index in the array.
    Q_ASSERT(entry.id() == table);
    return entry;
}

const PanelTable* PanelTableForCommand(quint8 command) {
    for (const PanelTable& entry : PanelTables()) {
        // Global commands such as SetLimit match no entry and give nullptr.
        if (entry.setCommand == command || entry.getCommand == command) {
            return &entry;
        }
    }
    return nullptr;
}

const PanelTable* PanelTableForMode(int mode, bool* selected) {
    for (const PanelTable& entry : PanelTables()) {
        const bool all = mode == entry.getAllMode || mode == entry.sendAllMode;
        const bool some = mode == entry.getSelectedMode || mode == entry.sendSelectedMode;
        if (all || some) {
            // Reports whether the mode works on selected rows; left untouched when no table has
            // the mode.
            if (selected) {
                *selected = some;
            }
            return &entry;
        }
    }
    return nullptr;
}

QByteArray EncodeRow(TableId table, const TableStore& store) {
    return PanelTableOf(table).encode(store);
}

QByteArray ItemRequest(TableId table, int number) {
    return PanelTableOf(table).request(number);
}

bool DecodeReply(Project& project, quint8 command, QByteArrayView replyData, RowSearch search,
                 const QDateTime& receivedAt) {
    switch (command) {
    case Cmd::GetTime:
        return DecodeTime(project, replyData, receivedAt);
    case Cmd::GetDate:
        return DecodeDate(project, replyData, receivedAt);
    case Cmd::GetLimit:
        return DecodeLimit(project, replyData);
    case Cmd::GetStaff:
        return DecodeStaff(project, replyData);
    default:
        break;
    }
    const PanelTable* table = PanelTableForCommand(command);
    // Only a get reply decodes a row; a set command's echo, or a command of no table, gives false.
    return table && command == table->getCommand && table->decode(project, replyData, search);
}
