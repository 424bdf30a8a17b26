// kvn80-cli: the command-line face of the configurator's core.

#include "arguments.h"
#include "checkcommand.h"
#include "cli.h"
#include "diffcommands.h"
#include "fingerprint.h"
#include "journalcommands.h"
#include "listing.h"
#include "model.h"
#include "panelcommands.h"
#include "portscommand.h"
#include "projectdiff.h"
#include "projectfile.h"
#include "reportcommand.h"
#include "session.h"
#include "spreadsheetcommands.h"
#include "systemerror.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <qt_windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Why writing to standard output failed, from the first failure on; empty while it works.
QString outputError;

#ifdef Q_OS_WIN
// The listings carry their own line ends (CR LF in CSV): in text mode the C library would
// put another CR before every LF.
// The progress bar clears the rest of its line with an escape sequence, which a console
// takes only when told (Windows 10 on).
void PrepareStandardStreams() {
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    // The C runtime's stderr is mapped to its system handle; GetConsoleMode fails when stderr is
    // redirected to a file or pipe, and then the mode is left alone.
    const auto console = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stderr)));
    if (DWORD mode = 0; console != INVALID_HANDLE_VALUE && ::GetConsoleMode(console, &mode)) {
        ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
}

// A console shows the bytes written to it in its own code page (852 on a Polish Windows),
// not as UTF-8: text for a console goes to it as text. False when the stream is no console.
bool WriteToConsole(FILE* stream, const QString& text, bool* ok) {
    // GetConsoleMode serves as the test for a console. For a console, the QString's UTF-16 text
    // goes to WriteConsoleW with its length in UTF-16 units, and `ok` turns false if the call
    // fails or writes fewer units.
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) {
        return false;
    }
    DWORD written = 0;
    *ok = ::WriteConsoleW(handle, text.utf16(), DWORD(text.size()), &written, nullptr) &&
          written == DWORD(text.size());
    // True even after a failed write, so the caller does not write the same text a second time as
    // bytes.
    return true;
}
#else
// A standard stream the caller closed would be taken by the first file this program
// opens, and the listing would land in a project file. Standard output is held by a
// read-only /dev/null, so that writing to it still fails and is reported.
void PrepareStandardStreams() {
    // For each of descriptors 0 to 2, F_GETFD fails with EBADF only for a closed descriptor. Lower
    // descriptors are filled first, so open normally returns the closed one itself; dup2 covers
    // any other result.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // Standard output is opened read-only, so every later write to it fails and PrintOut
            // records the error; standard error is opened write-only, and standard input
            // read-only.
            const int held = ::open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
            if (held >= 0 && held != fd) {
                ::dup2(held, fd);
                ::close(held);
            }
        }
    }
}
#endif

// Printed after the message by UsageError, and in full by --help. The PORT lines differ per
// platform. RunCommand inserts the check rules before "Kod wyjścia:", so that heading must stay in
// this text exactly once.
const char kUsage[] =
    "Użycie:\n"
    "  kvn80-cli new WYJ.prc\n"
    "      nowy projekt zapisany do WYJ.prc\n"
    "  kvn80-cli resave WEJ.prc WYJ.prc\n"
    "      wczytuje WEJ.prc tak jak program i zapisuje go do WYJ.prc (wersja 1.7;\n"
    "      ustawień personelu, których nie ma plik 1.6, nie porównują diff, verify\n"
    "      ani send --what changed; resave zapisuje je z wartościami nowego projektu)\n"
    "  kvn80-cli show WEJ.prc [--csv] [--show-passwords]\n"
    "      ustawienia i cztery tabele, na końcu suma konfiguracji; --csv dla arkusza\n"
    "      kalkulacyjnego; hasła poziomów są zakryte, chyba że podano --show-passwords\n"
    "  kvn80-cli check PROJEKT.prc [--csv]\n"
    "      sprawdza projekt (reguły niżej): błędy, ostrzeżenia i uwagi, najpoważniejsze\n"
    "      najpierw, potem ich liczba; --csv: kolumny Waga;Kod;Tabela;Pozycja;Opis,\n"
    "      wiersz na każdą pozycję\n"
    "  kvn80-cli send PROJEKT.prc --port PORT [--what CO] [--items LISTA] [--attempts N]\n"
    "                [--from POZ] [--trace] [--force]\n"
    "      wysyła do centrali; CO: all (domyślnie), clock, limits, staff, passwords,\n"
    "      addresses, zones, devices, subpanels; --from POZ wysyła pozostałe pozycje\n"
    "      od pozycji POZ (all i całe tabele); wysyłanie przerwane po drodze podaje\n"
    "      polecenie, które wyśle resztę; na końcu wiersz stanu programu\n"
    "      („Wysłano 581 pozycji w 1 min 9 s (wszystko).”); gdy sprawdzenie znajduje\n"
    "      błędy w wysyłanych danych, wypisuje je i nie wysyła (kod 6), chyba że\n"
    "      --force; ostrzeżenia tylko wypisuje\n"
    "  kvn80-cli send PROJEKT.prc --port PORT --what changed --since CENTRALA.prc\n"
    "                [--no-readback] [--attempts N] [--trace] [--force]\n"
    "      wysyła tylko pozycje, którymi projekt różni się od CENTRALA.prc (zapisanej\n"
    "      przez read albo verify --save), w kolejności pełnego wysyłania, potem\n"
    "      odczytuje je z centrali i porównuje z projektem (kod 5, gdy się różnią);\n"
    "      --no-readback: bez odczytu\n"
    "  kvn80-cli read PROJEKT.prc --port PORT [--what CO] [--items LISTA] [--attempts N]\n"
    "                [--out WYJ.prc] [--trace]\n"
    "      pobiera z centrali; CO jak wyżej bez passwords; po pełnym odczycie zapisuje\n"
    "      projekt do WYJ.prc (domyślnie do PROJEKT.prc); clock wypisuje datę i czas\n"
    "  kvn80-cli diff A.prc B.prc [--csv] [--show-passwords]\n"
    "      różnice między projektami: tabela, pozycja, pole, wartość w A, wartość w B\n"
    "  kvn80-cli verify PROJEKT.prc --port PORT [--csv] [--save CENTRALA.prc]\n"
    "                [--attempts N] [--trace]\n"
    "      pobiera całą konfigurację centrali i wypisuje różnice projekt / centrala;\n"
    "      plik projektu nie jest zapisywany; na końcu sumy konfiguracji projektu\n"
    "      i centrali („Centrala: 3F2A-91C0”); --save zapisuje odczyt do CENTRALA.prc\n"
    "  kvn80-cli report PROJEKT.prc --pdf WYJ.pdf [--site TEKST] [--engineer TEKST]\n"
    "                [--all-addresses] [--show-passwords] [--compared-with CENTRALA.prc]\n"
    "                [--walk-test] [--changes-since BAZA [--seed N]]\n"
    "      protokół konfiguracji na stronach A4 (PDF): ustawienia, strefy z adresami\n"
    "      w systemie, urządzenia wykonawcze, centrale podrzędne, macierz sterowań;\n"
    "      --all-addresses wymienia też adresy poza systemem; hasła zakryte bez\n"
    "      --show-passwords; --walk-test dołącza arkusz próby obchodowej;\n"
    "      --compared-with: odczyt centrali z verify --save; gdy ma konfigurację\n"
    "      projektu, protokół podaje „Konfiguracja zgodna z centralą” z czasem zapisu\n"
    "      tego pliku\n"
    "      --changes-since: protokół zmian względem BAZA (PLIK.prc; PLIK.prc@N: wpis N\n"
    "      dziennika projektu; PLIK.prc@odbior: stan odbioru): różnice przed i po,\n"
    "      co sprawdzić ponownie i próbka adresów bez wpływu zmiany, losowana ziarnem\n"
    "      --seed N (bez niego losowym; ziarno jest w protokole)\n"
    "  kvn80-cli export PROJEKT.prc --addresses PLIK [--zones PLIK] [--devices PLIK]\n"
    "                [--subpanels PLIK]\n"
    "      tabele do arkusza kalkulacyjnego: PLIK .csv (UTF-8, średniki) albo .xlsx\n"
    "      (tabele podane z tym samym plikiem .xlsx są arkuszami jednego skoroszytu)\n"
    "  kvn80-cli import PROJEKT.prc --addresses PLIK.csv [--zones PLIK.csv]\n"
    "                [--devices PLIK.csv] [--subpanels PLIK.csv] [--out WYJ.prc]\n"
    "      zmienia wiersze i kolumny obecne w plikach (po numerze wiersza) i zapisuje\n"
    "      projekt do WYJ.prc (domyślnie do PROJEKT.prc); plik z błędem jest odrzucany\n"
    "      w całości z numerem wiersza i kolumny, projekt zostaje bez zmian (kod 4)\n"
    "  kvn80-cli ports [--probe] [PORT...]\n"
    "      porty szeregowe, jeden w wierszu: port (stała nazwa przejściówki USB),\n"
    "      urządzenie, opis, stan; --probe pyta każdy wolny port o datę i czas\n"
    "      centrali i dopisuje wynik (kod 2, gdy centrala nie odpowiedziała nigdzie);\n"
    "      podane PORTY zastępują listę systemu\n"
    "  kvn80-cli fingerprint PROJEKT.prc\n"
    "      suma konfiguracji (np. 3F2A-91C0): to, co centrala przechowuje i oddaje,\n"
    "      bez haseł poziomów (centrala ich nie oddaje) i bez zegara centrali\n"
    "  kvn80-cli log PROJEKT.prc [--csv] [--check]\n"
    "      wpisy dziennika projektu (PROJEKT.dziennik): zapisy, wysyłania, odczyty,\n"
    "      porównania, importy, raporty; --csv: kolumny Nr;Czas;Zdarzenie;Użytkownik;\n"
    "      Port;Wynik;Suma projektu;Suma centrali; --check sprawdza łańcuch wpisów\n"
    "      (kod 4 i numer pierwszego wpisu zmienionego poza programem)\n"
    "\n"
    "  send, read, verify, import i report dopisują wpisy do dziennika projektu;\n"
    "  dziennika, którego nie można zapisać, nie wstrzymuje pracy (powód na\n"
    "  standardowym wyjściu błędów). diff i send --since przyjmują też\n"
    "  PROJEKT.prc@N (konfiguracja z wpisu N dziennika) i PROJEKT.prc@odbior\n"
    "  (konfiguracja oznaczona jako stan odbioru).\n"
    "\n"
#ifdef Q_OS_WIN
    "  PORT: COM1 do COM256\n"
#else
    "  PORT: COM1 do COM8 (/dev/ttyS0 do /dev/ttyS7), nazwa urządzenia w /dev (ttyUSB0)\n"
    "        albo ścieżka z \"/\" (/dev/pts/3, ./panel)\n"
#endif
    "  LISTA: numery elementów tabeli, np. 3,7,12 (z addresses, zones, devices, subpanels)\n"
    "  N: liczba prób jednego polecenia (domyślnie 3)\n"
    "  --trace: przebieg komunikacji (ramki z czasem, powtórzenia, błędy sum kontrolnych)\n"
    "      na standardowe wyjście błędów; hasła poziomów są zakryte\n"
    "  Każdą opcję podaje się raz. Plik wyjściowy (także standardowe wyjście) nie może\n"
    "  być plikiem, który polecenie czyta (kod 64); resave WEJ.prc WEJ.prc oraz read\n"
    "  i import z --out równym PROJEKT.prc zapisują projekt w miejscu.\n"
    "\n"
    "Kod wyjścia: 0 sukces (diff, verify: brak różnic); 1 błąd portu szeregowego;\n"
    "2 brak odpowiedzi centrali; 3 błędna odpowiedź centrali;\n"
    "4 plik projektu lub tabeli odrzucony (log --check: łańcuch wpisów\n"
    "przerwany); 5 są różnice (diff, verify, odczyt po\n"
    "send --what changed);\n"
    "6 sprawdzenie znalazło błędy (check; send bez --force: nic nie wysłano);\n"
    "64 błędne wywołanie (także powtórzona opcja, wyjście na plik wejściowy);\n"
    "74 pliku nie można odczytać lub zapisać albo standardowe wyjście nie przyjęło\n"
    "wyniku (także gdy diff lub verify znalazły różnice); 130 przerwano (Ctrl+C).\n";

// Loads a project file as the program does; returns 0 or the exit status of the failure.
int Load(Session& session, const QString& path) {
    // The path becomes the project's file name before LoadProject reads it; a failure is reported
    // with no outcome line.
    session.project.ProjectFileName = path;
    const LoadResult result = LoadProject(session);
    return result.status == LoadStatus::Loaded ? kExitOk : ReportLoadFailure(path, result);
}

int Save(Session& session, const QString& path) {
    Project& project = session.project;
    // The session's project takes the output path as its file name before the save, so it stays
    // named after the output afterwards; a failure prints the path with the reason and returns
    // kExitIo.
    project.ProjectFileName = path;
    const SaveResult result = SaveSessionProject(session);
    if (!result.ok) {
        PrintErr(QStringLiteral("kvn80-cli: %1: %2\n").arg(path, result.error));
        return kExitIo;
    }
    return kExitOk;
}

int CommandNew(const QStringList& args) {
    Parsed parsed;
    // The single positional argument is marked as output, so the parser applies its rules for
    // output files; a default Session is saved as it is.
    if (const int status = ParseCommandLine({"new", {FileUse::Output}, "podaj plik wyjściowy", {}},
                                            args, &parsed)) {
        return status;
    }
    Session session;
    return Save(session, parsed.positional[0]);
}

// The output may be the input itself: an older file brought to the current version in
// place, through a temporary file that replaces it only when complete.
int CommandResave(const QStringList& args) {
    Parsed parsed;
    // The second file is marked Update, which, as the usage text says, allows it to be the input
    // itself so the project is saved in place.
    if (const int status = ParseCommandLine(
            {"resave", {FileUse::Input, FileUse::Update}, "podaj plik wejściowy i wyjściowy", {}},
            args, &parsed)) {
        return status;
    }
    Session session;
    if (const int status = Load(session, parsed.positional[0])) {
        return status;
    }
    // Version 1.7 holds staff settings that an older file did not: they are written as the
    // project shows them, a new project's defaults, which nobody chose.
    if (const auto absent = AbsentSettingText(session.project.globals, GlobalItem::staffPresent)) {
        PrintErr(QStringLiteral("kvn80-cli: %1: ustawienia personelu: %2; %3 dostaje wartości "
                                "nowego projektu (Personel nieob., auto. zm. nie, 00:00:00), "
                                "sprawdź je przed wysłaniem do centrali\n")
                     .arg(parsed.positional[0], *absent, parsed.positional[1]));
    }
    return Save(session, parsed.positional[1]);
}

int CommandShow(const QStringList& args) {
    Parsed parsed;
    if (const int status = ParseCommandLine(
            {"show", {FileUse::Input}, "podaj plik projektu", {{"--csv"}, {"--show-passwords"}}},
            args, &parsed)) {
        return status;
    }
    ListingOptions options;
    options.showPasswords = parsed.Has(QStringLiteral("--show-passwords"));
    Session session;
    if (const int status = Load(session, parsed.positional[0])) {
        return status;
    }
    // The fingerprint is computed from the loaded project. For CSV it becomes one more
    // single-column listing, so standard output stays entirely CSV; in aligned output it is a
    // final line after a blank one.
    auto listings = ProjectListings(session.project, options);
    const QString sum = ConfigurationFingerprint(session.project);
    if (parsed.Has(QStringLiteral("--csv"))) {
        listings.push_back(
            {QStringLiteral("Suma konfiguracji"), {QStringLiteral("Suma konfiguracji")}, {{sum}}});
        PrintOut(FormatCsv(listings));
    } else {
        PrintOut(FormatAligned(listings) + QStringLiteral("\nSuma konfiguracji: %1\n").arg(sum));
    }
    return kExitOk;
}

int CommandFingerprint(const QStringList& args) {
    Parsed parsed;
    if (const int status = ParseCommandLine(
            {"fingerprint", {FileUse::Input}, "podaj plik projektu", {}}, args, &parsed)) {
        return status;
    }
    Session session;
    if (const int status = Load(session, parsed.positional[0])) {
        return status;
    }
    PrintOut(ConfigurationFingerprint(session.project) + QChar('\n'));
    return kExitOk;
}

} // namespace

void PrintOut(const QString& text) {
    // After the first failure, every later call returns at once: outputError keeps that first
    // reason, and main turns it into the exit status.
    if (!outputError.isEmpty()) {
        return;
    }
#ifdef Q_OS_WIN
    // A console on Windows receives UTF-16 text directly; any other stream receives UTF-8 bytes
    // below.
    if (bool ok = true; WriteToConsole(stdout, text, &ok)) {
        if (!ok) {
            // Without an argument, qt_error_string gives the text of the last system error, the
            // one WriteConsoleW left.
            outputError = qt_error_string();
        }
        return;
    }
#endif
    const QByteArray bytes = text.toUtf8();
    // Flushing after every write makes a failure show up now, with its errno, rather than at exit;
    // either a short fwrite or a failed flush records the error.
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
        std::fflush(stdout) != 0) {
        outputError = SystemErrorText(errno);
    }
}

// Failures on standard error are ignored and recorded nowhere, so they never change the exit
// status.
void PrintErr(const QString& text) {
#ifdef Q_OS_WIN
    if (bool ok = true; WriteToConsole(stderr, text, &ok)) {
        return;
    }
#endif
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

int ReportLoadFailure(const QString& path, const LoadResult& result, const QString& outcome) {
    const QString below = outcome.isEmpty() ? QString() : outcome + QChar('\n');
    // An unreadable file gives one line with the path and detail, and kExitIo. Any other
    // non-Loaded status first prints the program's own message, then the detail line, and returns
    // kExitRejected. In both cases the outcome line follows the detail.
    if (result.status == LoadStatus::Unreadable) {
        PrintErr(QStringLiteral("kvn80-cli: %1: %2\n").arg(path, result.detail) + below);
        return kExitIo;
    }
    PrintErr(ErrorMessage(4) + QChar('\n'));
    PrintErr(QStringLiteral("kvn80-cli: %1: %2\n").arg(path, result.detail) + below);
    return kExitRejected;
}

void KeepJournal(Session& session) {
    // Journal problems are printed to standard error and the command carries on; an empty problem
    // text prints nothing.
    session.journal.Enable();
    session.journal.notify = [](const QString& problem) {
        if (!problem.isEmpty()) {
            PrintErr(QStringLiteral("kvn80-cli: %1\n").arg(problem));
        }
    };
}

int UsageError(const QString& message) {
    // The message, a blank line and the whole usage text go to standard error.
    PrintErr(QStringLiteral("kvn80-cli: %1\n\n").arg(message) + QString::fromUtf8(kUsage));
    return kExitUsage;
}

namespace {

// The first argument names the command and is removed; the rest goes to the command. Names are
// compared exactly, so case matters.
int RunCommand(QStringList args) {
    if (args.isEmpty()) {
        return UsageError(QStringLiteral("brak polecenia"));
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        // The rules of the check before the exit statuses.
        const QString exits = QStringLiteral("Kod wyjścia:");
        // --help goes to standard output with exit 0, and the rules heading and rule lines are
        // placed before the exit status section.
        PrintOut(QString::fromUtf8(kUsage).replace(
            exits, QStringLiteral("Reguły sprawdzenia (check, send):\n") + CheckRulesUsage() +
                       QStringLiteral("\n") + exits));
        return kExitOk;
    }
    if (command == QLatin1String("check")) {
        return CommandCheck(args);
    }
    if (command == QLatin1String("new")) {
        return CommandNew(args);
    }
    if (command == QLatin1String("resave")) {
        return CommandResave(args);
    }
    if (command == QLatin1String("show")) {
        return CommandShow(args);
    }
    if (command == QLatin1String("send")) {
        // IsSendOfChanges inspects the raw arguments for "--what changed" before any parsing, and
        // that choice decides which parser the arguments meet.
        return IsSendOfChanges(args) ? CommandSendChanges(args) : CommandSend(args);
    }
    if (command == QLatin1String("diff")) {
        return CommandDiff(args);
    }
    if (command == QLatin1String("verify")) {
        return CommandVerify(args);
    }
    if (command == QLatin1String("report")) {
        return CommandReport(args);
    }
    if (command == QLatin1String("read")) {
        return CommandRead(args);
    }
    if (command == QLatin1String("export")) {
        return CommandExport(args);
    }
    if (command == QLatin1String("import")) {
        return CommandImport(args);
    }
    if (command == QLatin1String("ports")) {
        return CommandPorts(args);
    }
    if (command == QLatin1String("fingerprint")) {
        return CommandFingerprint(args);
    }
    if (command == QLatin1String("log")) {
        return CommandLog(args);
    }
    return UsageError(QStringLiteral("nieznane polecenie %1").arg(command));
}

} // namespace

int main(int argc, char** argv) {
    // Runs before anything else, so that on POSIX no file opened during startup can take a closed
    // standard descriptor.
    PrepareStandardStreams();
    const auto app = MakeApplication(argc, argv);
    // mid(1) drops the program's own name from the arguments.
    const int status = RunCommand(app->arguments().mid(1));
    // Output that did not arrive is a failed run: neither a success nor a list of
    // differences that nobody got to see. A failure of its own keeps its status.
    if (!outputError.isEmpty()) {
        PrintErr(QStringLiteral("kvn80-cli: standardowe wyjście: %1\n").arg(outputError));
        // Only success and "differences found" become kExitIo: a diff that found differences (5)
        // but could not print them exits 74, while a port failure (1) keeps 1.
        return status == kExitOk || status == kExitDifferent ? int(kExitIo) : status;
    }
    return status;
}
