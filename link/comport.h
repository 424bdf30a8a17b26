#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Serial ports by their Windows names, "COM1" to "COM256". Windows knows COM1 to COM9 by
// the bare name; from COM10 on only the device path "\\.\COM10" reaches the port (the bare
// name would be a file of that name in the current folder).

// The number of a port named "COM1" to "COM256" (in any case, also as "\\.\COM7");
// nothing for any other name.
std::optional<int> ComPortNumber(const QString& name);

// The name Windows opens for a "Port" option: "COM1" to "COM9" as they are, "\\.\COM10" to
// "\\.\COM256" for the higher ones, in capitals; any other name unchanged.
QString WindowsPortDevice(const QString& option);

// Why a port did not open, for a Windows error code: the port is missing (with the ports
// the system has, or that it has none), in use, or refused; nothing for other codes, whose
// text the system gives.
std::optional<QString> ComPortFailureReason(unsigned long windowsError,
                                            const QStringList& systemPorts);

#ifdef Q_OS_WIN
// Opens the device again after QSerialPort failed, to learn Windows' own error code.
// Nothing when it opens now or the code is not one of those above.
std::optional<QString> DiagnoseComPort(const QString& device);
#endif
