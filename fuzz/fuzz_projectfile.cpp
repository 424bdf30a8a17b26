// Fuzzes the project file reader: every input is either rejected or loads completely,
// and what loads saves to a file that loads again to the same text.

#include "model.h"
#include "projectfile.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Project* project = new Project;
    const ParseOutcome outcome =
        ParseProjectFile(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!outcome.data) {
        if (outcome.reason.isEmpty()) {
            std::fputs("rejected without a reason\n", stderr);
            std::abort();
        }
        return 0;
    }
    ApplyProjectFileData(*project, *outcome.data);
    // Every table holds exactly its fixed rows, whatever its filter shows.
    int rows = 0;
    for (TableId table : kAllTables) {
        project->Table(table).ForEachRowInOrder([&](const Row&) { ++rows; });
    }
    const bool complete = rows == 574;
    const QByteArray saved = FormatProjectFile(*project);
    const ParseOutcome again = ParseProjectFile(saved);
    if (!again.data) {
        std::fprintf(stderr, "saved file rejected: %s\n", qPrintable(again.reason));
        std::abort();
    }
    ApplyProjectFileData(*project, *again.data);
    if (!complete || FormatProjectFile(*project) != saved) {
        std::fputs("loaded project incomplete or not stable through save and load\n", stderr);
        std::abort();
    }
    return 0;
}
