#include "comparisonrecord.h"

#include "model.h"
#include "projectdiff.h"

QString CountOf(int n, const QString& one, const QString& few, const QString& many) {
    const int lastTwo = n % 100;
    const int last = n % 10;
    const QString& noun =
        n == 1 ? one : (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? few : many);
    return QStringLiteral("%1 %2").arg(n).arg(noun);
}

QString ComparisonResult::Statement() const {
    const QString checked = QStringLiteral("sprawdzono %1, %2")
                                .arg(when.toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                                     CountOf(items, QStringLiteral("pozycja"),
                                             QStringLiteral("pozycje"), QStringLiteral("pozycji")));
    const QString with =
        withPanel ? QStringLiteral("centralą") : QStringLiteral("plikiem %1").arg(against);
    if (Equal()) {
        return QStringLiteral("Konfiguracja zgodna z %1: %2").arg(with, checked);
    }
    return QStringLiteral("Konfiguracja różni się od %1: %2, %3")
        .arg(withPanel ? QStringLiteral("centrali") : QStringLiteral("pliku %1").arg(against),
             checked,
             CountOf(differences, QStringLiteral("różnica"), QStringLiteral("różnice"),
                     QStringLiteral("różnic")));
}

void LastComparison::Record(const Project& project, const ProjectComparison& comparison,
                            const QDateTime& when, const QString& against) {
    ComparisonResult result;
    result.when = when;
    result.withPanel = comparison.source == CompareSource::Panel;
    result.against = against;
    result.items = comparison.comparedItems;
    result.differences = int(comparison.differences.size());
    result.differingItems = int(comparison.DifferingItems().size());
    result_ = result;
    snapshot_ = ConfigurationSnapshot(project);
}

std::optional<ComparisonResult> LastComparison::Current(const Project& project) const {
    if (!result_ || ConfigurationSnapshot(project) != snapshot_) {
        return std::nullopt;
    }
    return result_;
}

void LastComparison::Clear() {
    result_.reset();
    snapshot_.clear();
}
