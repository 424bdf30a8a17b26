#pragma once

#include <QString>
#include <QtGlobal>

// Where the user sends the level passwords from: the main window's "Hasła:" panel, or the
// command-line tool.
enum class PasswordsFrom { Window, CommandLine };

// What the main window's status line says after a transfer that ended well, and the
// command-line tool after its send or read: what was sent or read, how many items and how
// long it took ("Wysłano 581 pozycji w 1 min 9 s (wszystko)."). After "Pobierz wszystko"
// and "Wyślij wszystko" it adds that the level passwords are not part of them and how to
// send them. A run that sent the rest of an earlier one from item fromItem on says so
// ("(wszystko, od pozycji 301)").
QString TransferReport(int mode, int items, qint64 elapsedMs,
                       PasswordsFrom from = PasswordsFrom::Window, int fromItem = 1);

// "1 min 9 s", "12 s", "0,4 s".
QString DurationText(qint64 elapsedMs);

// The hint of a level-password edit whose value was not read from the panel.
QString PasswordNotReadHint();

struct DifferencesSendResult;

// The status line after "Wyślij różnice": every item sent over all its transfers, the time
// with the read back, and what the read back found ("Wysłano 574 pozycje i odczytano je
// z centrali w 52 s (różnice): zgodne z projektem.").
QString DifferencesSendReport(const DifferencesSendResult& result, qint64 elapsedMs);
