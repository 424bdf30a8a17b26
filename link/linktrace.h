#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <optional>

class QIODevice;

// Diagnostics for the engineer at a panel that does not answer: every frame out and in
// with the milliseconds since the run started, retries, checksum failures, replies that
// do not match, and how the run ended. Info messages of the category "kvn80.link", off
// unless switched on here (or by Qt's logging rules: QT_LOGGING_RULES=kvn80.link.info=true).
// The level passwords never appear: the data of a password request and of its echo are
// masked.
Q_DECLARE_LOGGING_CATEGORY(lcLink)

// Switches the trace on and writes its lines to the device, which must stay open until
// the trace is switched off again with nullptr. Other messages go where they went.
void EnableLinkTrace(QIODevice* device);

// Switches the trace on and appends its lines to a file, which must be a regular file or
// a new one; the reason when it is anything else or cannot be opened (the trace stays off
// then).
std::optional<QString> EnableLinkTrace(const QString& path);

// A frame as the trace shows it: as it is, or, when it carries a secret, with everything
// between the command and the final ";" replaced by "*".
QByteArray TraceFrame(QByteArrayView frame, bool secret);
