// Fuzzes the spreadsheet reader and the import: a file is read or refused with its line;
// what is read writes out and reads back to the same records; a table file is taken or
// refused with its place, and a file taken once changes nothing when taken again.

#include "csv.h"
#include "fuzzcheck.h"

using FuzzCheck::Fail;
using FuzzCheck::TakeEveryTableTwice;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Csv::ReadResult read = Csv::Read(bytes);
    if (!read.ok) {
        if (read.errorLine < 1 || read.error.isEmpty()) {
            Fail("refused without a line or a reason");
        }
    } else {
        std::vector<QStringList> records;
        int line = 0;
        for (const Csv::Record& r : read.document.records) {
            if (r.line <= line) {
                Fail("record lines do not ascend");
            }
            line = r.line;
            records.push_back(r.fields);
        }
        const Csv::ReadResult again = Csv::Read(Csv::Write(records));
        if (!again.ok || again.document.records.size() != records.size()) {
            Fail("written records do not read back");
        }
        for (size_t i = 0; i < records.size(); ++i) {
            if (again.document.records[i].fields != records[i]) {
                Fail("a written record reads back different");
            }
        }
    }

    static Project* project = new Project;
    const auto listed = [](const ImportCheck& check) {
        if (check.refusals.empty() || check.refusalCount < int(check.refusals.size()) ||
            check.refusals.size() > size_t(kListedRefusals)) {
            Fail("import refused without its refusals listed");
        }
        for (const ImportRefusal& refusal : check.refusals) {
            if (refusal.line < 1 || refusal.reason.isEmpty() || refusal.Text().size() > 1000) {
                Fail("import refused without a place or a reason, or at length");
            }
        }
    };
    if (TakeEveryTableTwice(*project, bytes, listed,
                            "a file taken once changes the project again")) {
        NewProject(*project);
    }
    return 0;
}
