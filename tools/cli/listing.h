#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class Project;

// A titled table of texts, written either aligned for a terminal or as CSV.
struct Listing {
    QString title;
    QStringList header;
    std::vector<QStringList> rows;
};

struct ListingOptions {
    bool showPasswords = false;
};

// The global settings and the four tables, every code by its display text, rows in
// number order.
std::vector<Listing> ProjectListings(const Project& project, const ListingOptions& options);

QString FormatAligned(const std::vector<Listing>& listings);
QString FormatCsv(const std::vector<Listing>& listings);
