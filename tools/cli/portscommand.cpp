#include "portscommand.h"

#include "cli.h"
#include "portlist.h"
#include "portprobe.h"
#include "portsystem.h"

#include <algorithm>

namespace {

QString Line(const PortEntry& port, const QString& probe) {
    QStringList fields{port.option, port.device, PortDescription(port), PortStateText(port)};
    if (!probe.isNull()) {
        fields << probe;
    }
    // Tabs and line breaks of a device's own strings must not break the columns.
    for (QString& field : fields) {
        field.replace(QLatin1Char('\t'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

} // namespace

int CommandPorts(const QStringList& args) {
    bool probe = false;
    QStringList given;
    for (const QString& arg : args) {
        if (arg == QLatin1String("--probe")) {
            probe = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            return UsageError(QStringLiteral("ports: nieznany argument %1").arg(arg));
        } else {
            given << arg;
        }
    }
    const PortSystem& system = SystemPorts();
    // Ports named on the command line stand for the whole list: a script (or a test)
    // asks those and no other.
    QList<PortEntry> ports;
    if (given.isEmpty()) {
        ports = ListPorts(system);
    } else {
        for (const QString& option : given) {
            ports << DescribePort(system, option);
        }
    }
    if (!probe) {
        for (const PortEntry& port : ports) {
            PrintOut(Line(port, QString()));
        }
        return kExitOk;
    }
    const QList<ProbeResult> results = ProbePorts(system, ports);
    qsizetype next = 0;
    for (const PortEntry& port : ports) {
        // The results follow the list, without the ports that were left out.
        QString text = QStringLiteral("nie sprawdzono: ") + PortStateText(port);
        if (next < results.size() && results[next].option == port.option) {
            text = ProbeResultText(results[next++]);
        }
        PrintOut(Line(port, text));
    }
    if (AnsweringPort(results) >= 0) {
        return kExitOk;
    }
    QStringList lines{QStringLiteral("kvn80-cli: centrala nie odpowiedziała na żadnym porcie")};
    const bool adapter = std::any_of(ports.begin(), ports.end(), [](const PortEntry& port) {
        return port.kind == PortKind::UsbAdapter;
    });
    if (!adapter && given.isEmpty()) {
        lines << MissingAdapterAdvice(system);
    }
    // The listing itself succeeded: the status says so, the line says what was not found.
    PrintErr(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return kExitOk;
}
