#pragma once

#include "journal.h"
#include "model.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

// The configuration a change is measured from: a project file, a journal entry or the
// configuration the journal's hand-over mark names, loaded into a project of its own.
struct Baseline {
    ProjectSource source;
    QString description; // "budynek.prc, stan odbioru z dziennika (wpis 7)"
    QDateTime time;      // a file's last change, or the journal entry's time (local)
    QString fingerprint; // ConfigurationFingerprint
    std::unique_ptr<Project> project;
};

enum class LoadStatus;

// Loads what a source names; the reason it cannot be had or is no project, and which of the
// two (Unreadable, Rejected) to status.
std::optional<Baseline> LoadBaseline(const ProjectSource& source, QString* problem,
                                     LoadStatus* status = nullptr);
