/*
 * Reads a spreadsheet-style text file into records and writes records back as such a file. Read
 * first decodes the bytes (UTF-16 by its mark, else UTF-8, else Windows-1250), then picks the
 * separator once from the first record, then walks the text one character at a time, building
 * fields and records and counting lines for error messages. Write formula-protects and, where
 * needed, quotes each field, joins fields with ';' and records with CR LF, and puts a UTF-8 mark
 * in front. Every field Read returns has passed through FromFormulaSafe, so a file from Write
 * reads back field for field.
 */
#include "csv.h"

#include "cp1250.h"

#include <QStringDecoder>

#include <algorithm>
#include <tuple>

namespace Csv {

namespace {

bool IsLineEnd(QChar c) {
    return c == QChar('\r') || c == QChar('\n');
}

// Decodes the file and tells which encoding it was in; false for a file that announces
// UTF-8 or UTF-16 by its byte-order mark but is not.
bool Decode(QByteArrayView bytes, QString* text, Encoding* encoding) {
    // A second mark is text of the first field: the decoder must not drop it as well.
    constexpr auto kFlags =
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
    // The UTF-16 marks are tried before UTF-8. A file that begins with one of them is decoded only
    // in that byte order, and any failure there ends the read instead of falling back to another
    // encoding.
    for (const auto& [mark, utf16, kind] :
         {std::tuple{QByteArrayView("\xFF\xFE"), QStringDecoder::Utf16LE, Encoding::Utf16LE},
          std::tuple{QByteArrayView("\xFE\xFF"), QStringDecoder::Utf16BE, Encoding::Utf16BE}}) {
        if (bytes.startsWith(mark)) {
            QStringDecoder decoder(utf16, kFlags);
            QString decoded = decoder.decode(bytes.sliced(2));
            // An odd byte count leaves half a code unit, so it is rejected even when the decoder
            // reports no error. The mark takes two bytes, so an odd total means an odd payload.
            if (decoder.hasError() || bytes.size() % 2 != 0) {
                return false;
            }
            *text = std::move(decoded);
            *encoding = kind;
            return true;
        }
    }
    // Without a mark, any valid UTF-8 wins, so a file of plain ASCII reports Utf8.
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    if (bom) {
        bytes = bytes.sliced(3);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, kFlags);
    QString decoded = utf8.decode(bytes);
    if (!utf8.hasError()) {
        *text = std::move(decoded);
        *encoding = bom ? Encoding::Utf8WithBom : Encoding::Utf8;
        return true;
    }
    // A file that announces UTF-8 by its mark but does not decode as UTF-8 is an error. Only
    // unmarked bytes fall back to Windows-1250, which cannot fail since every byte has a
    // character.
    if (bom) {
        return false;
    }
    *text = Cp1250::Decode(bytes.toByteArray());
    *encoding = Encoding::Windows1250;
    return true;
}

// The separator the first record uses: counted outside quotes up to its end.
QChar DetectSeparator(const QString& text) {
    // Only the first record is counted. A quote flips the state, so a line break inside quotes
    // does not end it; "a;b,c;d" gives 2 semicolons and 1 comma, hence ';'.
    int semicolons = 0;
    int commas = 0;
    int tabs = 0;
    bool quoted = false;
    for (QChar c : text) {
        if (c == QChar('"')) {
            quoted = !quoted; // a doubled quote toggles twice
        } else if (!quoted && IsLineEnd(c)) {
            break;
        } else if (!quoted && c == QChar(';')) {
            ++semicolons;
        } else if (!quoted && c == QChar(',')) {
            ++commas;
        } else if (!quoted && c == QChar('\t')) {
            ++tabs;
        }
    }
    // A tab must beat both others strictly, and ',' must beat ';' strictly, so ties and a text
    // with no separators at all give ';'.
    if (tabs > semicolons && tabs > commas) {
        return QChar('\t');
    }
    return commas > semicolons ? QChar(',') : QChar(';');
}

bool AllEmpty(const QStringList& fields) {
    for (const QString& f : fields) {
        if (!f.isEmpty()) {
            return false;
        }
    }
    return true;
}

} // namespace

QString EncodingName(Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf8WithBom:
        return QStringLiteral("UTF-8 ze znacznikiem BOM");
    case Encoding::Windows1250:
        return QStringLiteral("Windows-1250");
    case Encoding::Utf16LE:
    // Both byte orders share one name; the order shows only in Document::encoding.
    case Encoding::Utf16BE:
        return QStringLiteral("UTF-16");
    }
    return {};
}

QString FormatName(const Document& document) {
    return QStringLiteral("%1, separator %2")
        .arg(EncodingName(document.encoding), document.separator == QChar('\t')
                                                  ? QStringLiteral("tabulator")
                                                  : QStringLiteral("„%1”").arg(document.separator));
}

QString FormulaSafe(const QString& field) {
    if (field.isEmpty()) {
        return field;
    }
    qsizetype at = 0;
    // Leading tabs and carriage returns are skipped to reach the character a spreadsheet judges.
    // The apostrophe still goes before the whole field, so they are kept.
    while (at < field.size() && (field[at] == QChar('\t') || field[at] == QChar('\r'))) {
        ++at;
    }
    const QStringView rest = QStringView(field).sliced(at);
    // Hyphens alone ("---", the grids' mark of nothing) make no formula.
    const bool hyphens = std::all_of(rest.begin(), rest.end(), [](QChar c) { return c == '-'; });
    // "-5" counts as a formula, while "-" and "---" do not. A field of only tabs or carriage
    // returns leaves rest empty and is no formula.
    const bool formula = !rest.isEmpty() && QStringView(u"=+-@").contains(rest[0]) && !hyphens;
    // The apostrophe test looks at field[0], not rest, because FromFormulaSafe drops only a
    // first-character apostrophe; "\t'x" needs no second one.
    if (formula || field[0] == QChar('\'')) {
        return QChar('\'') + field;
    }
    return field;
}

QString FromFormulaSafe(const QString& field) {
    // Exactly one leading apostrophe goes, whoever put it there, so a hand-typed "'abc" in a file
    // read in becomes "abc".
    return field.startsWith(QChar('\'')) ? field.mid(1) : field;
}

ReadResult Read(QByteArrayView bytes) {
    ReadResult result;
    QString text;
    if (!Decode(bytes, &text, &result.document.encoding)) {
        // The whole file is rejected, so the error points at its first line. The message names
        // UTF-8 when the file starts with its mark, and UTF-16 otherwise.
        result.errorLine = 1;
        result.error = QStringLiteral("plik ma znacznik %1, ale nie jest zapisany w %1")
                           .arg(bytes.startsWith("\xEF\xBB\xBF") ? QStringLiteral("UTF-8")
                                                                 : QStringLiteral("UTF-16"));
        return result;
    }
    const QChar separator = DetectSeparator(text);
    result.document.separator = separator;

    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;
    // Steps over one line end (CR LF counts as one) at i.
    auto skipLineEnd = [&] {
        if (text[i] == QChar('\r') && i + 1 < n && text[i + 1] == QChar('\n')) {
            ++i;
        }
        ++i;
        ++line;
    };

    while (i < n) {
        Record record;
        record.line = line;
        bool recordEnds = false;
        while (!recordEnds) {
            QString field;
            // A field is quoted only when its very first character is a quote; a quote further on
            // in an unquoted field is kept as is.
            if (i < n && text[i] == QChar('"')) {
                // The line is taken before any breaks inside the quotes move it, so an unclosed
                // quote is reported where it opened.
                const int openedOn = line;
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = text[i];
                    if (c == QChar('"')) {
                        // A doubled quote inside quotes is one literal quote and does not close
                        // the field.
                        if (i + 1 < n && text[i + 1] == QChar('"')) {
                            field += QChar('"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (IsLineEnd(c)) {
                        // A line break inside quotes is part of the field, kept as LF.
                        field += QChar('\n');
                        skipLineEnd();
                        continue;
                    }
                    field += c;
                    ++i;
                }
                if (!closed) {
                    result.errorLine = openedOn;
                    result.error = QStringLiteral("cudzysłów otwarty w tym wierszu nie jest "
                                                  "zamknięty do końca pliku");
                    return result;
                }
                // After a closing quote, only the separator, a line end or the end of the text may
                // follow: "ab"c fails here.
                if (i < n && text[i] != separator && !IsLineEnd(text[i])) {
                    result.errorLine = line;
                    result.error = QStringLiteral("tekst po cudzysłowie zamykającym pole");
                    return result;
                }
            } else {
                // Blanks around an unquoted field are kept as they stand.
                while (i < n && text[i] != separator && !IsLineEnd(text[i])) {
                    field += text[i];
                    ++i;
                }
            }
            record.fields << FromFormulaSafe(field);
            // Ending the text ends the record without a line end. "a;" gives the fields "a" and
            // "": after the separator, the empty field before the end is still added.
            if (i >= n) {
                recordEnds = true;
            } else if (text[i] == separator) {
                ++i;
            } else {
                skipLineEnd();
                recordEnds = true;
            }
        }
        // A blank line gives one empty field and is dropped, but its line was still counted, so
        // later records keep their true lines.
        if (!AllEmpty(record.fields)) {
            result.document.records.push_back(std::move(record));
        }
    }
    result.ok = true;
    return result;
}

namespace {

QString FieldText(const QString& field) {
    // Commas are quoted too, although Write separates with ';', so that they stay out of the count
    // Read makes to choose a separator.
    const bool quote = field.contains(QChar(';')) || field.contains(QChar(',')) ||
                       field.contains(QChar('"')) || field.contains(QChar('\n')) ||
                       field.contains(QChar('\r')) || field.startsWith(QChar(' ')) ||
                       field.endsWith(QChar(' '));
    if (!quote) {
        return field;
    }
    QString quoted = field;
    // Quotes are doubled before the field is wrapped, which the quoted branch of Read undoes.
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QChar('"') + quoted + QChar('"');
}

} // namespace

QByteArray Write(const std::vector<QStringList>& records) {
    QString text;
    for (const QStringList& record : records) {
        for (qsizetype f = 0; f < record.size(); ++f) {
            if (f > 0) {
                text += QChar(';');
            }
            // FormulaSafe runs before quoting, so the apostrophe lands inside the quotes: "-a;b"
            // becomes "'-a;b", written as "\"'-a;b\"", and reads back as "-a;b".
            text += FieldText(FormulaSafe(record[f]));
        }
        // Every record ends in CR LF, the last one included. An empty list gives the mark alone.
        text += QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace Csv
