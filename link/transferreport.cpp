/*
 * Builds the Polish summary texts shown after a transfer. WhatOf names what a mode moves, Items
 * gives a count with its Polish plural form, and DurationText turns milliseconds into seconds or
 * minutes. TransferReport joins these into one line, with a note on level passwords for the full
 * runs. DifferencesSendReport summarizes a send of differences together with its read-back check
 * against the project.
 */
#include "transferreport.h"

#include "differencesend.h"
#include "transferengine.h"

#include <QStringList>

namespace {

using namespace TransferModes;

// A Get mode and its Send mode share one name. An unknown mode gives an empty name, which
// TransferReport then leaves out of the parentheses.
QString WhatOf(int mode) {
    switch (mode) {
    case GetAll:
    case SendAll:
        return QStringLiteral("wszystko");
    case GetClock:
    case SendClock:
        return QStringLiteral("data i czas");
    case GetLimits:
    case SendLimits:
        return QStringLiteral("limity czasu");
    case GetStaffSettings:
    case SendStaffSettings:
        return QStringLiteral("ustawienia personelu");
    case SendPasswords:
        return QStringLiteral("hasła poziomów");
    case GetAllAddresses:
    case SendAllAddresses:
        return QStringLiteral("wszystkie adresy");
    case GetSelectedAddresses:
    case SendSelectedAddresses:
        return QStringLiteral("zaznaczone adresy");
    case GetAllZones:
    case SendAllZones:
        return QStringLiteral("wszystkie strefy");
    case GetSelectedZones:
    case SendSelectedZones:
        return QStringLiteral("zaznaczone strefy");
    case GetAllDevices:
    case SendAllDevices:
        return QStringLiteral("wszystkie MUW");
    case GetSelectedDevices:
    case SendSelectedDevices:
        return QStringLiteral("zaznaczone MUW");
    case GetAllSubPanels:
    case SendAllSubPanels:
        return QStringLiteral("wszystkie CP");
    case GetSelectedSubPanels:
    case SendSelectedSubPanels:
        return QStringLiteral("zaznaczone CP");
    default:
        return {};
    }
}

// "1 pozycję", "3 pozycje", "5 pozycji", "22 pozycje", "581 pozycji".
QString Items(int n) {
    // n == 1 is singular. A last digit of 2 to 4, except 12 to 14, gives "pozycje". Everything
    // else gives "pozycji", including 0, 11, 21 and 101.
    const int ones = n % 10;
    const int tens = n % 100;
    const char* word = n == 1                                               ? "pozycję"
                       : ones >= 2 && ones <= 4 && (tens < 12 || tens > 14) ? "pozycje"
                                                                            : "pozycji";
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(word));
}

} // namespace

// Under 10 s the value is rounded to tenths: 9949 ms gives (9949+50)/100 = 99, so "9,9 s". From 10
// s on it rounds to whole seconds: 59500 ms gives 60, so "1 min 0 s", and 125400 ms gives "2 min 5
// s".
QString DurationText(qint64 elapsedMs) {
    if (elapsedMs < 10000) {
        // Tenths, rounded, with the decimal comma.
        const qint64 tenths = (elapsedMs + 50) / 100;
        return QStringLiteral("%1,%2 s").arg(tenths / 10).arg(tenths % 10);
    }
    const qint64 seconds = (elapsedMs + 500) / 1000;
    if (seconds < 60) {
        return QStringLiteral("%1 s").arg(seconds);
    }
    return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
}

// For example, SendAllZones with 12 items from item 5 in 3400 ms gives "Wysłano 12 pozycji w 3,4 s
// (wszystkie strefy, od pozycji 5)." A fromItem of 1 or less adds nothing.
QString TransferReport(int mode, int items, qint64 elapsedMs, PasswordsFrom from, int fromItem) {
    const bool read = IsReadMode(mode);
    QString text = QStringLiteral("%1 %2 w %3")
                       .arg(read ? QStringLiteral("Pobrano") : QStringLiteral("Wysłano"),
                            Items(items), DurationText(elapsedMs));
    QStringList what;
    if (const QString name = WhatOf(mode); !name.isEmpty()) {
        what << name;
    }
    if (fromItem > 1) {
        what << QStringLiteral("od pozycji %1").arg(fromItem);
    }
    if (!what.isEmpty()) {
        text += QStringLiteral(" (%1)").arg(what.join(QStringLiteral(", ")));
    }
    text += QLatin1Char('.');
    const bool window = from == PasswordsFrom::Window;
    const QString sendThem =
        window ? QStringLiteral("Wyślij je przyciskiem „wyślij” w panelu „Hasła:”.")
               : QStringLiteral("Wyślij je poleceniem „send --what passwords”.");
    // Only the two full runs get the password note. Its last sentence names the window's button or
    // the command-line option, depending on where the passwords are sent from.
    if (mode == SendAll) {
        text += QStringLiteral(" Hasła poziomów nie są częścią „Wyślij wszystko”: centrala nie "
                               "przyjmuje ich z resztą. ") +
                sendThem;
    } else if (mode == GetAll) {
        text += QStringLiteral(" Hasła poziomów nie są częścią „Pobierz wszystko”: centrala ich "
                               "nie oddaje, %1. ")
                    .arg(window ? QStringLiteral("pola haseł pokazują wartości projektu")
                                : QStringLiteral("projekt zachowuje swoje")) +
                sendThem;
    }
    return text;
}

QString PasswordNotReadHint() {
    return QStringLiteral("Nie odczytano z centrali: centrala nie oddaje haseł poziomów.\n"
                          "Pole pokazuje wartość z projektu; wyślij hasła przyciskiem "
                          "„wyślij”.");
}

// There are three cases. A send that was cut short gives a plain count against the plan. A send
// whose read-back did not finish says nothing was checked. Otherwise the check's verdict is
// appended.
QString DifferencesSendReport(const DifferencesSendResult& result, qint64 elapsedMs) {
    if (!result.complete) {
        return QStringLiteral("Wysłano %1 z %2 (różnice); wysyłanie przerwano.")
            .arg(result.requests)
            .arg(Items(result.plannedRequests));
    }
    if (!result.readBack) {
        return QStringLiteral("Wysłano %1 w %2 (różnice); odczytu z centrali nie dokończono, "
                              "wysłanych wartości nie sprawdzono.")
            .arg(Items(result.requests), DurationText(elapsedMs));
    }
    QString text = QStringLiteral("Wysłano %1 i odczytano je z centrali w %2 (różnice): ")
                       .arg(Items(result.requests), DurationText(elapsedMs));
    if (result.check.Equal()) {
        text += QStringLiteral("zgodne z projektem.");
    } else {
        // Item names are listed once each, in the order of their first difference.
        QStringList names;
        for (const Difference& d : result.check.unequal) {
            if (!names.contains(ItemName(d))) {
                names << ItemName(d);
            }
        }
        text +=
            QStringLiteral("nie zgadza się z projektem: %1.").arg(names.join(QStringLiteral(", ")));
    }
    // The password note is added whether or not the rest of the check was equal.
    if (!result.check.unchecked.empty()) {
        text += QStringLiteral(" Haseł poziomów nie sprawdzono: centrala ich nie oddaje.");
    }
    return text;
}
