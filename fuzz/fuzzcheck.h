#pragma once
// What the harnesses share: a failed property aborts, so that libFuzzer keeps the input;
// a table import taken once must change nothing when taken again.

#include "model.h"
#include "tableimport.h"

#include <cstdio>
#include <cstdlib>

namespace FuzzCheck {

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Offers the input to every table of the project: a refusal is handed to `checkRefusal`,
// an import is applied and the same input taken again must change nothing. Says whether
// the project changed, so that the caller makes it new again only then.
template <typename Input, typename CheckRefusal>
bool TakeEveryTableTwice(Project& project, const Input& input, CheckRefusal checkRefusal,
                         const char* takenTwice) {
    bool changed = false;
    for (TableId table : kAllTables) {
        const ImportCheck check = CheckTableImport(project, table, input);
        if (!check.import) {
            checkRefusal(check);
            continue;
        }
        ApplyTableImports(project, {*check.import});
        changed = changed || !check.import->changes.empty();
        const ImportCheck twice = CheckTableImport(project, table, input);
        if (!twice.import || !twice.import->changes.empty()) {
            Fail(takenTwice);
        }
    }
    return changed;
}

} // namespace FuzzCheck
