/*
 * Keeps the latest comparison of the project with the panel and with a file, and words each as one
 * Polish sentence. Record stores a result together with a snapshot of the project's configuration.
 * NoteReadBack then marks which panel differences were sent and came back equal. Current,
 * WithPanel and WithFile return a result only while the project's snapshot still matches the
 * stored one, so an edit that changes the configuration hides the result until the next
 * comparison.
 */
#include "comparisonrecord.h"

#include "model.h"

#include <algorithm>

// Picks the Polish plural form. 1 takes one; a last digit of 2-4 takes few unless the last two
// digits are 12-14; everything else, 0 included, takes many. So 3 and 22 get few, while 12, 5 and
// 112 get many.
QString CountOf(int n, const QString& one, const QString& few, const QString& many) {
    const int lastTwo = n % 100;
    const int last = n % 10;
    const QString& noun =
        n == 1 ? one : (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? few : many);
    return QStringLiteral("%1 %2").arg(n).arg(noun);
}

namespace {

QString Differences(int n) {
    return CountOf(n, QStringLiteral("różnica"), QStringLiteral("różnice"),
                   QStringLiteral("różnic"));
}

QString Moment(const QDateTime& when) {
    return when.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

} // namespace

QString ComparisonResult::Statement() const {
    const QString checked =
        QStringLiteral("sprawdzono %1, %2")
            .arg(Moment(when), CountOf(items, QStringLiteral("pozycja"), QStringLiteral("pozycje"),
                                       QStringLiteral("pozycji")));
    QString text;
    // There are four wordings: a file comparison, a panel match, a panel difference with nothing
    // sent since, and a panel difference partly sent and read back.
    if (!withPanel) {
        text = QStringLiteral("Konfigurację porównano z plikiem %1, nie z centralą: %2, %3")
                   .arg(against, Equal() ? QStringLiteral("zgodna") : QStringLiteral("różni się"),
                        checked);
        if (!Equal()) {
            text += QStringLiteral(", ") + Differences(differences);
        }
        text += QChar('.');
    } else if (Equal()) {
        text = QStringLiteral("Konfiguracja zgodna z centralą: %1.").arg(checked);
    } else if (sentChecked == 0 && sentUnequal.isEmpty()) {
        text = QStringLiteral("Konfiguracja różni się od centrali: %1, %2.")
                   .arg(checked, Differences(differences));
    } else {
        // Differences sent since and read back: the panel now holds what came back equal.
        text =
            QStringLiteral("Konfiguracja %1: %2, znaleziono %3; wysłano i sprawdzono %4 %5")
                .arg(Settled() ? QStringLiteral("zgodna z centralą")
                               : QStringLiteral("różni się od centrali"),
                     checked, Differences(differences), Differences(sentChecked), Moment(sentWhen));
        if (!sentUnequal.isEmpty()) {
            text +=
                QStringLiteral("; nie wróciły równe: ") + sentUnequal.join(QStringLiteral(", "));
        }
        if (!Settled()) {
            // The differences not yet confirmed: 7 found and 5 read back equal leaves 2.
            text += QStringLiteral("; pozostało ") + Differences(differences - sentChecked);
        }
        text += QChar('.');
    }
    // notCompared is appended last in every branch. For a file it is the fixed remark that the
    // panel's date and time were not compared.
    if (!notCompared.isEmpty()) {
        text += QChar(' ') + notCompared;
    }
    return text;
}

void LastComparison::Record(const Project& project, const ProjectComparison& comparison,
                            const QDateTime& when, const QString& against) {
    Kept kept;
    ComparisonResult& result = kept.result;
    result.when = when;
    result.withPanel = comparison.source == CompareSource::Panel;
    result.against = against;
    result.items = comparison.comparedItems;
    result.differences = int(comparison.differences.size());
    result.differingItems = int(comparison.DifferingItems().size());
    result.notCompared =
        result.withPanel ? comparison.notCompared
                         : QStringLiteral("Daty i czasu centrali nie porównano (plik ich nie ma).");
    // The snapshot ties the result to the configuration that was compared, and Holding drops the
    // result once they differ.
    kept.snapshot = ConfigurationSnapshot(project);
    if (result.withPanel) {
        kept.differences = comparison.differences;
        // One flag per kept difference, all false until a read back confirms it. A new panel
        // comparison replaces the previous record, including its unequal list.
        kept.checked.assign(kept.differences.size(), false);
        panel_ = std::move(kept);
        // fileLatest_ tells Current which of the two records came last.
        fileLatest_ = false;
    } else {
        file_ = std::move(kept);
        fileLatest_ = true;
    }
}

void LastComparison::NoteReadBack(const Project& project, const ReadBackCheck& check,
                                  const QDateTime& when) {
    // A read back counts only against the panel record of the same configuration; otherwise
    // nothing is noted.
    if (!panel_ || ConfigurationSnapshot(project) != panel_->snapshot) {
        return;
    }
    Kept& kept = *panel_;
    bool any = false;
    for (size_t i = 0; i < kept.differences.size(); ++i) {
        const Difference& d = kept.differences[i];
        // Only differences whose item was read back are updated. A difference found unequal this
        // time has its flag set back to false.
        if (std::find(check.checked.begin(), check.checked.end(), d.item) == check.checked.end()) {
            continue;
        }
        any = true;
        kept.checked[i] = check.CameBackEqual(d);
    }
    // An item is named as not equal until a later read back finds it equal.
    for (const DiffItem& item : check.checked) {
        std::erase_if(kept.unequal, [&](const auto& u) { return u.first == item; });
    }
    for (const Difference& d : check.unequal) {
        if (std::none_of(kept.unequal.begin(), kept.unequal.end(),
                         [&](const auto& u) { return u.first == d.item; })) {
            kept.unequal.emplace_back(d.item, ItemName(d));
            any = true;
        }
    }
    // If this read back touched no kept difference and added no new unequal item, the result and
    // its time stay as they were.
    if (!any) {
        return;
    }
    // sentUnequal is rebuilt from kept.unequal in its stored order.
    kept.result.sentChecked = int(std::count(kept.checked.begin(), kept.checked.end(), true));
    kept.result.sentWhen = when;
    kept.result.sentUnequal.clear();
    for (const auto& [item, name] : kept.unequal) {
        kept.result.sentUnequal << name;
    }
}

std::optional<ComparisonResult> LastComparison::Holding(const std::optional<Kept>& kept,
                                                        const Project& project) const {
    if (!kept || ConfigurationSnapshot(project) != kept->snapshot) {
        return std::nullopt;
    }
    return kept->result;
}

std::optional<ComparisonResult> LastComparison::Current(const Project& project) const {
    return fileLatest_ ? Holding(file_, project) : Holding(panel_, project);
}

std::optional<ComparisonResult> LastComparison::WithPanel(const Project& project) const {
    return Holding(panel_, project);
}

std::optional<ComparisonResult> LastComparison::WithFile(const Project& project) const {
    return Holding(file_, project);
}

void LastComparison::Clear() {
    panel_.reset();
    file_.reset();
    fileLatest_ = false;
}
