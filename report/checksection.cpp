/*
 * Builds the report's plan-check section as HTML: it runs the checks on the project, says how many
 * rules were applied and what they found (or that nothing was found), then lists the findings
 * grouped by severity, each with its code, its places and its text.
 */
#include "checksection.h"

#include "comparisonrecord.h"
#include "plancheck.h"

QString PlanCheckSection(const Project& project) {
    const PlanCheck check = CheckProject(project);
    const QString rules = CountOf(int(CheckRules().size()), QStringLiteral("reguły"),
                                  QStringLiteral("reguł"), QStringLiteral("reguł"));
    QString html = QStringLiteral("<h3 style=\"margin-top: 10px; margin-bottom: 4px;\">"
                                  "Sprawdzenie projektu</h3>");
    const QString found = check.findings.empty() ? QStringLiteral("bez błędów, ostrzeżeń i uwag")
                                                 : check.CountsText();
    html += QStringLiteral("<p style=\"margin-top: 2px; margin-bottom: 2px;\">Sprawdzenie według "
                           "%1 programu (opisanych w jego pomocy): %2.</p>")
                .arg(rules, found);
    // Severities follow kAllSeverities' order, and a severity with no findings gets no heading;
    // within one, findings keep their order in check.findings, which is scanned once per severity.
    for (Severity severity : kAllSeverities) {
        if (check.Count(severity) == 0) {
            continue;
        }
        html += QStringLiteral("<p style=\"margin-top: 6px; margin-bottom: 2px;\"><b>%1 (%2)</b>"
                               "</p><ul style=\"margin-top: 0px;\">")
                    .arg(SeverityHeading(severity))
                    .arg(check.Count(severity));
        for (const Finding& f : check.findings) {
            if (f.severity != severity) {
                continue;
            }
            QStringList places;
            for (const FindingPlace& place : f.places) {
                // Each place reads as its table, a space, then its item; the joined list is
                // escaped as a whole.
                places << PlaceTable(place) + QLatin1Char(' ') + PlaceItem(place);
            }
            html += QStringLiteral("<li>%1 – %2: %3</li>")
                        .arg(f.code, places.join(QStringLiteral(", ")).toHtmlEscaped(),
                             f.text.toHtmlEscaped());
        }
        html += QStringLiteral("</ul>");
    }
    return html;
}
