#pragma once

#include <QString>

class Project;

// The report's section "Sprawdzenie projektu": how many rules the plan was checked by and
// what they found, by severity, each finding with its code, items and sentence; or that
// they found nothing. HTML for the report's document.
QString PlanCheckSection(const Project& project);
