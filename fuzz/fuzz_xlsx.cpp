// Fuzzes the workbook reader and the import behind it: a workbook is opened or refused
// with a reason; each sheet is read within the limits (rows in order, no value beyond the
// last column) or refused with a reason; a sheet taken as a table is taken or refused
// with its place, and taken once it changes nothing when taken again.
//
// An input that begins as a zip archive is a workbook. Any other input is the XML of a
// sheet, then after a NUL byte that of the shared strings, which the harness packs into a
// workbook itself: mutated archives mostly fail their checksums, so this is how the XML
// readers get explored.

#include "fuzzcheck.h"
#include "xlsxread.h"
#include "ziptesting.h"

using FuzzCheck::Fail;
using FuzzCheck::TakeEveryTableTwice;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!LooksLikeZip(bytes)) {
        const qsizetype nul = bytes.indexOf('\0');
        const QByteArray sheet = nul < 0 ? bytes : bytes.left(nul);
        const QByteArray strings = nul < 0 ? QByteArray() : bytes.mid(nul + 1);
        std::vector<ZipTesting::Entry> entries{
            {"xl/workbook.xml",
             "<workbook xmlns:r=\"urn:r\"><sheets><sheet name=\"Adresy\" r:id=\"a\"/>"
             "</sheets></workbook>",
             false},
            {"xl/_rels/workbook.xml.rels",
             "<Relationships><Relationship Id=\"a\" Target=\"s.xml\"/><Relationship "
             "Id=\"b\" Type=\"x/sharedStrings\" Target=\"t.xml\"/></Relationships>",
             false},
            {"xl/s.xml", sheet, false},
            {"xl/t.xml", strings, false}};
        bytes = ZipTesting::Zip(entries);
    }
    XlsxWorkbook book;
    if (const auto error = book.Open(bytes)) {
        if (error->isEmpty()) {
            Fail("workbook refused without a reason");
        }
        return 0;
    }
    const QStringList sheets = book.SheetNames();
    if (sheets.isEmpty()) {
        Fail("workbook opened without a sheet");
    }
    static Project* project = new Project;
    bool changed = false;
    for (int s = 0; s < sheets.size(); ++s) {
        std::vector<Csv::Record> records;
        if (const auto error = book.ReadSheet(s, &records)) {
            if (error->isEmpty() || !records.empty()) {
                Fail("sheet refused without a reason, or with rows");
            }
            continue;
        }
        if (records.size() > size_t(kMaxXlsxRows)) {
            Fail("more rows than the limit");
        }
        int line = 0;
        for (const Csv::Record& r : records) {
            if (r.line <= line || r.fields.size() > kMaxXlsxColumns || r.fields.isEmpty()) {
                Fail("rows out of order, beyond the last column or empty");
            }
            line = r.line;
        }
        const auto explained = [](const ImportCheck& check) {
            if (check.refusals.empty() || check.refusals.front().reason.isEmpty()) {
                Fail("sheet refused as a table without a reason");
            }
        };
        changed = TakeEveryTableTwice(*project, records, explained,
                                      "a sheet taken once changes the project again") ||
                  changed;
    }
    if (changed) {
        NewProject(*project);
    }
    return 0;
}
