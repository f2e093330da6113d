/*
 * Checks how JSON and URL text are converted at the edges: truth values, integers,
 * percent-encoding, output spacing and the errors for bad input. Most tests come in pairs, where
 * Qt Test runs the _data slot first and then the test slot once for each row. The truth and
 * integer rows hold raw JSON that goes through parse_json() before the conversion, so they also
 * depend on the number type the parser picks.
 */
#include "notices/bridge_error.h"
#include "notices/wire_format.h"

#include <QTest>

using namespace lc::notices;

class WireFormatTest : public QObject
{
    Q_OBJECT

private slots:
    void jsonTruth_data();
    void jsonTruth();
    void jsonInteger_data();
    void jsonInteger();
    void percentEncode_data();
    void percentEncode();
    void dumpSpaced_keepsOrderSpacingAndNonAscii();
    void parseJson_rejects_data();
    void parseJson_rejects();
    void parseJson_keepsNulCharacter();
};

void WireFormatTest::jsonTruth_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("truth");
    QTest::newRow("null") << QByteArray("null") << false;
    QTest::newRow("false") << QByteArray("false") << false;
    QTest::newRow("true") << QByteArray("true") << true;
    QTest::newRow("zero") << QByteArray("0") << false;
    QTest::newRow("zero float") << QByteArray("0.0") << false;
    // Negative zero compares equal to zero, so its sign must not make it true.
    QTest::newRow("negative zero") << QByteArray("-0.0") << false;
    QTest::newRow("small fraction") << QByteArray("0.001") << true;
    QTest::newRow("negative") << QByteArray("-1") << true;
    // This is 2^64 - 1, too big for qint64, and it must still count as a nonzero number.
    QTest::newRow("big unsigned") << QByteArray("18446744073709551615") << true;
    QTest::newRow("empty text") << QByteArray("\"\"") << false;
    // Text is judged by its length and not its meaning, so "false", "0" and a single blank are all
    // true.
    QTest::newRow("text false") << QByteArray("\"false\"") << true;
    QTest::newRow("text 0") << QByteArray("\"0\"") << true;
    QTest::newRow("blank text") << QByteArray("\" \"") << true;
    QTest::newRow("empty array") << QByteArray("[]") << false;
    // Arrays and objects are judged by whether they have elements, whatever the truth of those
    // elements.
    QTest::newRow("array of false") << QByteArray("[false]") << true;
    QTest::newRow("empty object") << QByteArray("{}") << false;
    QTest::newRow("object") << QByteArray("{\"a\":0}") << true;
}

void WireFormatTest::jsonTruth()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, truth);
    QCOMPARE(json_truth(parse_json(json)), truth);
}

void WireFormatTest::jsonInteger_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<qint64>("value");
    QTest::newRow("integer") << QByteArray("42") << true << qint64(42);
    QTest::newRow("fraction cut toward zero") << QByteArray("3.9") << true << qint64(3);
    // Cutting toward zero differs from rounding down only below zero: -3.9 gives -3, where
    // rounding down would give -4.
    QTest::newRow("negative fraction cut toward zero") << QByteArray("-3.9") << true << qint64(-3);
    QTest::newRow("text") << QByteArray("\"17\"") << true << qint64(17);
    // The doubled backslash leaves a JSON escape in the bytes, so the parsed text is a blank, -5
    // and a real line feed.
    QTest::newRow("text with white space and sign") << QByteArray("\" -5\\n\"") << true << qint64(-5);
    QTest::newRow("text plus sign") << QByteArray("\"+8\"") << true << qint64(8);
    QTest::newRow("largest") << QByteArray("9223372036854775807") << true << qint64(9223372036854775807);
    // One more than the largest qint64 gives no value, instead of wrapping round to a negative
    // number or stopping at the limit.
    QTest::newRow("past 64 bits") << QByteArray("9223372036854775808") << false << qint64(0);
    QTest::newRow("huge float") << QByteArray("1e300") << false << qint64(0);
    // Text is stricter than a number: the number 3.9 is cut to 3, but text with a fraction is
    // refused.
    QTest::newRow("text fraction") << QByteArray("\"1.5\"") << false << qint64(0);
    QTest::newRow("text word") << QByteArray("\"abc\"") << false << qint64(0);
    QTest::newRow("text sign alone") << QByteArray("\"-\"") << false << qint64(0);
    // Full-width digits are digits to Unicode, but only ASCII digits are accepted here.
    QTest::newRow("text full-width digits") << QByteArray("\"１７\"") << false << qint64(0);
    QTest::newRow("text past 64 bits") << QByteArray("\"99999999999999999999\"") << false << qint64(0);
    QTest::newRow("array") << QByteArray("[1]") << false << qint64(0);
    // A boolean is not taken as 1 or 0.
    QTest::newRow("true") << QByteArray("true") << false << qint64(0);
}

void WireFormatTest::jsonInteger()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, converts);
    QFETCH(qint64, value);
    const std::optional<qint64> number = json_integer(parse_json(json));
    QCOMPARE(number.has_value(), converts);
    // The value column is a filler in rows that do not convert, and an empty optional must not be
    // dereferenced.
    if (converts) {
        QCOMPARE(*number, value);
    }
}

void WireFormatTest::percentEncode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("unreserved and slash stay") << QStringLiteral("aZ09-._~/") << QByteArray("aZ09-._~/");
    QTest::newRow("blank") << QStringLiteral("a b") << QByteArray("a%20b");
    // The percent sign is encoded as well, so text that is already encoded gets encoded a second
    // time.
    QTest::newRow("query delimiters") << QStringLiteral("&=?#+;,%") << QByteArray("%26%3D%3F%23%2B%3B%2C%25");
    // Encoding works on the UTF-8 bytes, three for each of these characters, with upper-case hex
    // digits.
    QTest::newRow("chinese upper-case hex") << QStringLiteral("光源") << QByteArray("%E5%85%89%E6%BA%90");
    // A byte below 16 keeps its leading zero, giving %01 and not %1.
    QTest::newRow("control character") << QStringLiteral("\x01") << QByteArray("%01");
    // The emoji is two surrogate units in a QString but one code point, so it must become a single
    // four-byte sequence.
    QTest::newRow("emoji") << QStringLiteral("😀") << QByteArray("%F0%9F%98%80");
}

void WireFormatTest::percentEncode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, encoded);
    QCOMPARE(percent_encode(text), encoded);
}

void WireFormatTest::dumpSpaced_keepsOrderSpacingAndNonAscii()
{
    Json body = Json::object();
    // "z" goes in before "a", so output sorted by key would fail the comparison below.
    body["z"] = "中文";
    body["a"] = "quote \" back \\ line\n tab\t nul";
    // A NUL inside the literal would end the text early when it is read as a C string, so it is
    // added as a one-character std::string.
    body["a"] = body["a"].get<std::string>() + std::string(1, '\0');
    QCOMPARE(dump_spaced(body),
             QByteArray("{\"z\": \"中文\", \"a\": \"quote \\\" back \\\\ line\\n tab\\t nul\\u0000\"}"));
    QCOMPARE(dump_spaced(Json::object()), QByteArray("{}"));
}

void WireFormatTest::parseJson_rejects_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{}") << "byte-order mark";
    // Rows with the word "secret" give parseJson_rejects() something to look for in the message.
    QTest::newRow("invalid UTF-8") << QByteArray("\"secret\xFF\"") << "ill-formed UTF-8";
    QTest::newRow("text never closed") << QByteArray("[\"secret") << "missing closing quote";
    QTest::newRow("cut off") << QByteArray("[1, 2") << "end of input";
    QTest::newRow("empty") << QByteArray() << "end of input";
    // The brackets are balanced, so the depth, one past the limit, is the only thing wrong with
    // this input.
    QTest::newRow("nested too deep") << QByteArray(JSON_MAX_DEPTH + 1, '[') +
                                            QByteArray(JSON_MAX_DEPTH + 1, ']')
                                     << "nested deeper";
}

// The message says what is wrong but never quotes the text, which may hold a key.
void WireFormatTest::parseJson_rejects()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    try {
        // Only BridgeError is caught below, so an exception of any other type fails the test, just
        // as a normal return does.
        parse_json(bytes);
        QFAIL("accepted");
    } catch (const BridgeError &error) {
        const QString message = QString::fromUtf8(error.what());
        QVERIFY2(message.startsWith(QStringLiteral("not valid JSON: ")), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("secret")), qPrintable(message));
    }
}

void WireFormatTest::parseJson_keepsNulCharacter()
{
    const Json value = parse_json("\"a\\u0000b\"");
    // The length is given because fromUtf16() would otherwise stop at the NUL and return only "a".
    QCOMPARE(json_string(value), QString::fromUtf16(u"a\0b", 3));
    // Nesting exactly at the limit is accepted, the other side of the "nested too deep" row.
    QVERIFY(parse_json(QByteArray(JSON_MAX_DEPTH, '[') + QByteArray(JSON_MAX_DEPTH, ']')).is_array());
}

QTEST_GUILESS_MAIN(WireFormatTest)
#include "wire_format_test.moc"
