#include "cp1250.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

namespace {

QByteArray AllBytes() {
    QByteArray bytes;
    for (int b = 0; b < 256; ++b) {
        bytes.append(char(b));
    }
    return bytes;
}

// What Qt's ICU codec makes of the text, its mark for a missing character turned into '?'
// (as the program did when it encoded through ICU); empty when this Qt has no ICU (Windows).
struct IcuEncoded {
    bool available = false;
    bool ok = false;
    QByteArray bytes;
};

IcuEncoded EncodeWithIcu(const QString& text) {
    QStringEncoder encoder("windows-1250");
    if (!encoder.isValid()) {
        return {};
    }
    QByteArray bytes = encoder.encode(text);
    const bool ok = !encoder.hasError();
    if (!ok) {
        bytes.replace('\x1a', '?');
    }
    return {true, ok, bytes};
}

} // namespace

// Windows-1250 bytes and text: the code page's own table on every system, which must say
// what ICU says wherever Qt has ICU.
class TestCp1250 : public QObject {
    Q_OBJECT

  private slots:
    void everyByteSurvivesDecodeAndEncode() {
        const QByteArray bytes = AllBytes();
        const QString text = Cp1250::Decode(bytes);
        QCOMPARE(text.size(), 256);
        QByteArray back;
        QVERIFY(Cp1250::Encode(text, &back));
        QCOMPARE(back, bytes);
        // One byte at a time as well: no byte depends on its neighbours.
        for (int b = 0; b < 256; ++b) {
            const QByteArray one(1, char(b));
            QByteArray again;
            QVERIFY2(Cp1250::Encode(Cp1250::Decode(one), &again), qPrintable(QString::number(b)));
            QCOMPARE(again, one);
        }
    }

    void bytesDecodeAsIcuDecodesThem() {
        QStringDecoder icu("windows-1250");
        if (!icu.isValid()) {
            QSKIP("this Qt has no ICU codec to compare with");
        }
        const QByteArray bytes = AllBytes();
        const QString expected = icu.decode(bytes);
        const QString decoded = Cp1250::Decode(bytes);
        for (int b = 0; b < 256; ++b) {
            QVERIFY2(decoded.at(b) == expected.at(b),
                     qPrintable(QStringLiteral("byte 0x%1: U+%2, ICU U+%3")
                                    .arg(b, 2, 16, QChar('0'))
                                    .arg(decoded.at(b).unicode(), 4, 16, QChar('0'))
                                    .arg(expected.at(b).unicode(), 4, 16, QChar('0'))));
        }
    }

    void everyCharacterEncodesAsIcuEncodesIt() {
        if (!EncodeWithIcu(QString()).available) {
            QSKIP("this Qt has no ICU codec to compare with");
        }
        for (char32_t c = 1; c <= 0xFFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) {
                continue; // surrogates: below, as pairs and alone
            }
            const QString text = QChar(char16_t(c));
            QByteArray bytes;
            const bool ok = Cp1250::Encode(text, &bytes);
            const IcuEncoded icu = EncodeWithIcu(text);
            // ICU leaves out some characters it cannot hold (U+034F and other invisible
            // ones) where Encode marks each: only the error and the bytes of a success count.
            if (ok != icu.ok || (ok && bytes != icu.bytes)) {
                QFAIL(qPrintable(QStringLiteral("U+%1: %2 %3, ICU %4 %5")
                                     .arg(uint(c), 4, 16, QChar('0'))
                                     .arg(ok)
                                     .arg(QString::fromLatin1(bytes.toHex()))
                                     .arg(icu.ok)
                                     .arg(QString::fromLatin1(icu.bytes.toHex()))));
            }
        }
    }

    void encode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("asIcu");
        QTest::newRow("Polish capitals")
            << QStringLiteral("ĄĆĘŁŃÓŚŹŻ") << QByteArray("\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF")
            << true << true;
        QTest::newRow("Polish small letters")
            << QStringLiteral("ąćęłńóśźż") << QByteArray("\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF")
            << true << true;
        QTest::newRow("a name") << QStringLiteral("KLATKA B Ł-2") << QByteArray("KLATKA B \xA3-2")
                                << true << true;
        QTest::newRow("undefined bytes' characters")
            << QStringLiteral("\u0081\u0083\u0088\u0090\u0098")
            << QByteArray("\x81\x83\x88\x90\x98") << true << true;
        QTest::newRow("euro and no-break space")
            << QStringLiteral("\u20AC\u00A0") << QByteArray("\x80\xA0") << true << true;
        QTest::newRow("control characters")
            << QStringLiteral("\t\r\n") << QByteArray("\t\r\n") << true << true;
        // Not in the code page: an error, each such character marked by one '?'.
        QTest::newRow("Latin-1 letter not in the page")
            << QStringLiteral("Å") << QByteArray("?") << false << true;
        QTest::newRow("A with macron")
            << QStringLiteral("xĀy") << QByteArray("x?y") << false << true;
        QTest::newRow("Cyrillic") << QStringLiteral("Ж1") << QByteArray("?1") << false << true;
        QTest::newRow("replacement character")
            << QStringLiteral("\uFFFD") << QByteArray("?") << false << true;
        QTest::newRow("beyond U+FFFF")
            << QStringLiteral("a\U0001F525b") << QByteArray("a?b") << false << true;
        QTest::newRow("lone high surrogate")
            << (QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")) << QByteArray("a?b")
            << false << true;
        QTest::newRow("lone low surrogate")
            << (QChar(0xDC00) + QStringLiteral("b")) << QByteArray("?b") << false << true;
        // ICU's encoder keeps a high surrogate at the end for the text it expects to follow
        // and reports nothing: the character vanished from the name without a word.
        QTest::newRow("high surrogate at the end")
            << (QStringLiteral("ż") + QChar(0xD83D)) << QByteArray("\xBF?") << false << false;
        QTest::newRow("empty") << QString() << QByteArray() << true << true;
    }

    void encode() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QFETCH(bool, asIcu);
        QByteArray encoded("left over");
        QCOMPARE(Cp1250::Encode(text, &encoded), ok);
        QCOMPARE(encoded, bytes);
        if (ok) {
            QCOMPARE(Cp1250::Decode(encoded), text);
        }
        const IcuEncoded icu = EncodeWithIcu(text);
        if (icu.available && asIcu) {
            QCOMPARE(icu.ok, ok);
            QCOMPARE(icu.bytes, bytes);
        }
    }
};

QTEST_GUILESS_MAIN(TestCp1250)
#include "test_cp1250.moc"
