#pragma once

#include <QString>
#include <QStringList>

class Project;
struct CheckScope;

// kvn80-cli check PROJECT.prc [--csv]: the findings of the plan's check, most severe first,
// then a count per severity. Exit status 0, or kExitFindings with an error-level finding.
int CommandCheck(const QStringList& args);

// Before a send: prints the errors and warnings of the check about what the send carries
// (`scope`) to standard error. Returns kExitFindings when there are errors and the send
// was not forced, else 0 (the send goes on).
int RefuseSendWithFindings(const Project& project, const CheckScope& scope, bool force);

// The rules of the check for --help: code, severity, what it finds, a line each.
QString CheckRulesUsage();
