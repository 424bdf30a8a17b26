/*
 * Builds zip archives byte by byte and unpacks them again, using zlib for raw deflate streams and
 * CRC-32. Zip writes each entry as a local header followed by its packed bytes while collecting a
 * matching central-directory record, then appends that directory and the end record that points at
 * it. Unzip goes the other way: it finds the end record, walks the directory and follows each
 * record's offset to the local header and data. WorkbookEntries supplies the parts of a minimal
 * workbook for Zip to pack, and Le and PutLe are the little-endian field reader and writer both
 * directions share.
 */
#pragma once

// Zip archives for the workbook tests: written by hand (so that a test can make one that
// is damaged on purpose) and read back (to look inside an exported workbook). zlib only.

#include <QByteArray>
#include <QString>

#include <map>
#include <utility>
#include <vector>

#include <zlib.h>

namespace ZipTesting {

// Reads an unsigned little-endian field of `bytes` bytes (at most 4) at `at`, from the highest
// byte down: 50 4B 05 06 read with bytes 4 gives 0x06054B50.
inline quint32 Le(const QByteArray& b, qsizetype at, int bytes) {
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = (v << 8) | quint8(b[at + i]);
    }
    return v;
}

// Appends the low `bytes` bytes of v, least significant first: 0x0102 with bytes 2 appends 02 01.
inline void PutLe(QByteArray& b, quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        b += char((v >> (8 * i)) & 0xFF);
    }
}

// Negative window bits give a raw deflate stream with no zlib header or trailer, as zip method 8
// stores it; the buffer is sized by deflateBound, so one Z_FINISH call completes the stream, which
// is then cut to total_out.
inline QByteArray RawDeflate(const QByteArray& data) {
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&s, uLong(data.size()))), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.truncate(qsizetype(s.total_out));
    deflateEnd(&s);
    return out;
}

// deflated false stores the data as it is (method 0); wrongChecksum spoils the recorded CRC so
// that a reader that checks it finds the entry damaged.
struct Entry {
    QByteArray name;
    QByteArray data;
    bool deflated = true;
    bool wrongChecksum = false;
};

// A zip archive of the entries, in order.
inline QByteArray Zip(const std::vector<Entry>& entries) {
    QByteArray zip;
    QByteArray directory;
    for (const Entry& e : entries) {
        // The CRC is taken over the unpacked data; XOR with 1 flips its lowest bit for
        // wrongChecksum.
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(e.data.constData()),
                                          uInt(e.data.size()))) ^
                            (e.wrongChecksum ? 1u : 0u);
        const QByteArray packed = e.deflated ? RawDeflate(e.data) : e.data;
        // Where this entry's local header starts; the central record stores it so that a reader
        // can jump to the entry.
        const quint32 offset = quint32(zip.size());
        // Local and central headers share these fields in the same order; the central one adds the
        // made-by version before them and comment length, disk, attributes and local offset after,
        // giving 46 fixed bytes against the local header's 30.
        auto header = [&](QByteArray& out, bool central) {
            PutLe(out, central ? 0x02014b50 : 0x04034b50, 4);
            if (central) {
                PutLe(out, 20, 2); // made by
            }
            PutLe(out, 20, 2);                 // needed to extract
            PutLe(out, 0, 2);                  // flags
            PutLe(out, e.deflated ? 8 : 0, 2); // method
            PutLe(out, 0, 4);                  // time and date
            PutLe(out, crc, 4);
            PutLe(out, quint32(packed.size()), 4);
            PutLe(out, quint32(e.data.size()), 4);
            PutLe(out, quint32(e.name.size()), 2);
            PutLe(out, 0, 2); // extra
            if (central) {
                PutLe(out, 0, 2); // comment
                PutLe(out, 0, 2); // disk
                PutLe(out, 0, 2); // internal attributes
                PutLe(out, 0, 4); // external attributes
                PutLe(out, offset, 4);
            }
            out += e.name;
        };
        header(zip, false);
        zip += packed;
        header(directory, true);
    }
    // The central directory starts right after the last entry's data; the end record stores this
    // offset.
    const quint32 start = quint32(zip.size());
    zip += directory;
    // End record: signature, two disk numbers, entry count on this disk and in total, directory
    // size, directory offset and comment length.
    PutLe(zip, 0x06054b50, 4);
    PutLe(zip, 0, 2);
    PutLe(zip, 0, 2);
    PutLe(zip, quint32(entries.size()), 2);
    PutLe(zip, quint32(entries.size()), 2);
    PutLe(zip, quint32(directory.size()), 4);
    PutLe(zip, start, 4);
    PutLe(zip, 0, 2);
    return zip;
}

// The members of a zip archive (an .xlsx workbook) by name, unpacked.
inline std::map<QString, QByteArray> Unzip(const QByteArray& zip) {
    std::map<QString, QByteArray> members;
    // The end record comes last, so it is searched from the back; an archive without one yields no
    // members.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0) {
        return members;
    }
    // Offset 10 of the end record holds the total entry count and offset 16 the directory's start.
    const int count = int(Le(zip, end + 10, 2));
    qsizetype at = qsizetype(Le(zip, end + 16, 4));
    // The loop also stops once a 46-byte central record would run past the archive's end.
    for (int i = 0; i < count && at + 46 <= zip.size(); ++i) {
        const int method = int(Le(zip, at + 10, 2));
        const quint32 packed = Le(zip, at + 20, 4);
        const quint32 size = Le(zip, at + 24, 4);
        const int nameLength = int(Le(zip, at + 28, 2));
        const int skip = nameLength + int(Le(zip, at + 30, 2)) + int(Le(zip, at + 32, 2));
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        const qsizetype local = qsizetype(Le(zip, at + 42, 4));
        // Data follows the 30-byte local header and that header's own name and extra field
        // (lengths at 26 and 28), which need not match the central record's lengths.
        const qsizetype data =
            local + 30 + qsizetype(Le(zip, local + 26, 2)) + qsizetype(Le(zip, local + 28, 2));
        // Sized to the declared unpacked size so inflate can write into it; a stored entry
        // replaces it with its bytes as they are.
        QByteArray out(qsizetype(size), '\0');
        if (method == 0) {
            out = zip.mid(data, packed);
        } else {
            z_stream s{};
            inflateInit2(&s, -MAX_WBITS);
            s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
            s.avail_in = packed;
            s.next_out = reinterpret_cast<Bytef*>(out.data());
            s.avail_out = size;
            inflate(&s, Z_FINISH);
            inflateEnd(&s);
        }
        members[name] = out;
        // The next central record follows the 46 fixed bytes plus this record's name, extra field
        // and comment.
        at += 46 + skip;
    }
    return members;
}

// A workbook as small as a spreadsheet program would accept: the sheets (name and the
// XML inside <sheetData>) and the shared strings (the XML inside <sst>, none when empty).
inline std::vector<Entry> WorkbookEntries(const std::vector<std::pair<QString, QByteArray>>& sheets,
                                          const QByteArray& sharedStrings = {}) {
    // workbook.xml names sheet N with sheetId N and r:id rIdN, N counting from 1, and the
    // relations map rIdN to worksheets/sheetN.xml: two sheets give rId1 and rId2, sheet1.xml and
    // sheet2.xml.
    QByteArray workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
                          "2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/"
                          "officeDocument/2006/relationships\"><sheets>";
    QByteArray relations = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
                           "xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                           "relationships\">";
    std::vector<Entry> entries;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(qulonglong(i + 1));
        workbook += "<sheet name=\"" + sheets[i].first.toUtf8() + "\" sheetId=\"" + n +
                    "\" r:id=\"rId" + n + "\"/>";
        relations += "<Relationship Id=\"rId" + n +
                     "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                     "relationships/worksheet\" Target=\"worksheets/sheet" +
                     n + ".xml\"/>";
        entries.push_back({"xl/worksheets/sheet" + n + ".xml",
                           "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas."
                           "openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
                               sheets[i].second + "</sheetData></worksheet>"});
    }
    // The shared strings part is added and related only when some are given; its target is an
    // absolute part name.
    if (!sharedStrings.isEmpty()) {
        relations += "<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/"
                     "officeDocument/2006/relationships/sharedStrings\" "
                     "Target=\"/xl/sharedStrings.xml\"/>";
        entries.push_back({"xl/sharedStrings.xml",
                           "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats."
                           "org/spreadsheetml/2006/main\">" +
                               sharedStrings + "</sst>"});
    }
    workbook += "</sheets></workbook>";
    relations += "</Relationships>";
    // Each insert goes to the front, so workbook.xml ends up first and its relations second,
    // before the sheets and shared strings.
    entries.insert(entries.begin(), {"xl/_rels/workbook.xml.rels", relations});
    entries.insert(entries.begin(), {"xl/workbook.xml", workbook});
    return entries;
}

} // namespace ZipTesting
