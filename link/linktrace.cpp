#include "linktrace.h"

#include "projectfile.h"
#include "systemerror.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <memory>

namespace {

// By name: the filter below runs while the category itself is being made.
constexpr char kCategoryName[] = "kvn80.link";

QIODevice* traceDevice = nullptr;
std::unique_ptr<QFile> traceFile; // when the trace goes to a file of its own
QtMessageHandler previousHandler = nullptr;
QLoggingCategory::CategoryFilter previousFilter = nullptr;

bool IsLinkCategory(const char* name) {
    return name && qstrcmp(name, kCategoryName) == 0;
}

void TraceHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (traceDevice && IsLinkCategory(context.category)) {
        traceDevice->write(message.toUtf8() + '\n');
        // A trace is read when something went wrong, perhaps after a crash: keep it on disk.
        if (auto* file = qobject_cast<QFileDevice*>(traceDevice)) {
            file->flush();
        }
        return;
    }
    previousHandler(type, context, message);
}

// Leaves every category as the logging rules set it, except that the link's info
// messages are on while a trace device is set.
void TraceFilter(QLoggingCategory* category) {
    if (previousFilter) {
        previousFilter(category);
    }
    if (traceDevice && IsLinkCategory(category->categoryName())) {
        category->setEnabled(QtInfoMsg, true);
    }
}

} // namespace

Q_LOGGING_CATEGORY(lcLink, kCategoryName, QtWarningMsg)

void EnableLinkTrace(QIODevice* device) {
    if (!previousHandler) {
        previousHandler = qInstallMessageHandler(TraceHandler);
    }
    traceDevice = device;
    if (device != traceFile.get()) {
        traceFile.reset();
    }
    // Installing the filter again applies it to the categories that exist already.
    const QLoggingCategory::CategoryFilter old = QLoggingCategory::installFilter(TraceFilter);
    if (old != TraceFilter) {
        previousFilter = old;
    }
}

std::optional<QString> EnableLinkTrace(const QString& path) {
    // Only a regular file or a new one, as for every file the program writes: opening a
    // fifo for writing waits for a reader, and a device would take the trace somewhere
    // nobody reads it.
    if (const auto refusal = OutputRefusal(path)) {
        return refusal;
    }
    auto file = std::make_unique<QFile>();
#ifdef Q_OS_UNIX
    // Not blocking, and looked at again once open, in case the name was swapped.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        return SystemErrorText(errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return QStringLiteral("nie jest zwykłym plikiem");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file->open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file->errorString();
    }
#else
    file->setFileName(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        return file->errorString();
    }
#endif
    EnableLinkTrace(file.get());
    traceFile = std::move(file);
    return std::nullopt;
}

QByteArray TraceFrame(QByteArrayView frame, bool secret) {
    QByteArray shown = frame.toByteArray();
    if (secret) {
        // ":05" and the command stay, so that the trace still tells what was sent.
        const qsizetype end = shown.endsWith(';') ? shown.size() - 1 : shown.size();
        for (qsizetype i = 5; i < end; ++i) {
            shown[i] = '*';
        }
    }
    return shown;
}
