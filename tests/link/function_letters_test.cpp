#include "link/function_table.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace lc::link;
using namespace Qt::StringLiterals;

// A function letter is spelled in the function table and nowhere else in the sources: code names
// the function (funcs::DEBOUNCE) or iterates the table. This test reads every source file and
// lists each string or character literal that spells function letters ("G", u'G', "GHIJ") or a
// frame ("SU0000#"); comments are free to quote them, and so are the tests, the documents and the
// simulator's replies, which live outside the sources.
namespace {

struct Literal
{
    QString text; // as written between the quotes, escapes untouched
    int line;
};

bool is_identifier_char(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Every string and character literal of C++ source, with the line it starts on.
QList<Literal> literals_in(QStringView code)
{
    QList<Literal> found;
    int line = 1;
    const auto count_lines = [&line](QStringView text) { line += int(text.count(u'\n')); };
    qsizetype i = 0;
    while (i < code.size()) {
        const QStringView rest = code.sliced(i);
        const QChar c = code[i];
        if (rest.startsWith(u"//")) {
            const qsizetype end = code.indexOf(u'\n', i);
            i = end < 0 ? code.size() : end;
        } else if (rest.startsWith(u"/*")) {
            const qsizetype end = code.indexOf(u"*/", i + 2);
            const qsizetype stop = end < 0 ? code.size() : end + 2;
            count_lines(code.sliced(i, stop - i));
            i = stop;
        } else if (c.isDigit()) {
            // A number, with its digit separators (30'000'000), suffixes and exponents.
            ++i;
            while (i < code.size() &&
                   (is_identifier_char(code[i]) || code[i] == u'.' ||
                    (code[i] == u'\'' && i + 1 < code.size() && code[i + 1].isLetterOrNumber())))
                ++i;
        } else if (is_identifier_char(c)) {
            const qsizetype start = i;
            while (i < code.size() && is_identifier_char(code[i]))
                ++i;
            const QStringView word = code.sliced(start, i - start);
            static const QList<QStringView> raw_prefixes = {u"R", u"u8R", u"uR", u"UR", u"LR"};
            if (i < code.size() && code[i] == u'"' && raw_prefixes.contains(word)) {
                // R"delimiter( ... )delimiter"
                const qsizetype open = code.indexOf(u'(', i);
                const QString close = u')' + code.sliced(i + 1, open - i - 1).toString() + u'"';
                const qsizetype end = code.indexOf(close, open);
                found.append({code.sliced(open + 1, end - open - 1).toString(), line});
                count_lines(code.sliced(i, end + close.size() - i));
                i = end + close.size();
            }
            // Any other prefix (u, U, L, u8) is followed by its literal, read next.
        } else if (c == u'"' || c == u'\'') {
            qsizetype end = i + 1;
            while (end < code.size() && code[end] != c && code[end] != u'\n')
                end += code[end] == u'\\' ? 2 : 1;
            found.append({code.sliced(i + 1, end - i - 1).toString(), line});
            i = end + 1;
        } else {
            if (c == u'\n')
                ++line;
            ++i;
        }
    }
    return found;
}

QString all_letters()
{
    return codes_where([](const FunctionRow &) { return true; });
}

// Letters each naming a different function ("L", "GHIJ", not the error mark "XXXX"), or a frame.
bool spells_functions(const QString &text)
{
    static const QString letters = all_letters();
    static const QRegularExpression frame(
        QRegularExpression::anchoredPattern(u"S[%1][A-D0-9-]*#"_s.arg(letters)));
    QSet<QChar> seen;
    for (const QChar c : text) {
        if (!letters.contains(c) || seen.contains(c))
            return frame.match(text).hasMatch();
        seen.insert(c);
    }
    return !text.isEmpty();
}

QStringList spelled_in(const QString &code)
{
    QStringList spelled;
    for (const Literal &literal : literals_in(code)) {
        if (spells_functions(literal.text))
            spelled << u"%1: %2"_s.arg(literal.line).arg(literal.text);
    }
    return spelled;
}

} // namespace

class FunctionLettersTest : public QObject
{
    Q_OBJECT

private slots:
    void source_listsEveryLiteralThatSpellsFunctions_data();
    void source_listsEveryLiteralThatSpellsFunctions();
    void sources_spellFunctionLettersInTheTableAlone();
};

void FunctionLettersTest::source_listsEveryLiteralThatSpellsFunctions_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("spelled"); // "line: literal"

    QTest::newRow("character") << u"send(u'G');"_s << QStringList{u"1: G"_s};
    QTest::newRow("plain and Latin-1 characters")
        << u"a('L');\nb(QLatin1Char('W'));"_s << QStringList{u"1: L"_s, u"2: W"_s};
    QTest::newRow("a tab's functions") << u"_read(idx, u\"GHIJ\");"_s << QStringList{u"1: GHIJ"_s};
    QTest::newRow("frame") << u"QStringLiteral(\"SU0000#\")"_s << QStringList{u"1: SU0000#"_s};
    QTest::newRow("frame to every channel") << u"x = \"SLABCD#\";"_s << QStringList{u"1: SLABCD#"_s};
    QTest::newRow("error mark") << u"QStringLiteral(\"XXXX\")"_s << QStringList{};
    QTest::newRow("channel letters") << u"u\"ABCD\" + u'A'"_s << QStringList{};
    QTest::newRow("frame start and end") << u"u'S' + func + u'#'"_s << QStringList{};
    QTest::newRow("words") << u"\"on\", \"timer\", \"亮度\", \"%1 G\""_s << QStringList{};
    QTest::newRow("line comment") << u"x(); // \"Z\" or u'Z'\ny(u'Q');"_s << QStringList{u"2: Q"_s};
    QTest::newRow("block comment") << u"/* u'G'\n\"L\" */ f(\"K\");"_s << QStringList{u"2: K"_s};
    QTest::newRow("quote inside a format") << u"toString(\"yyyy-MM-dd'T'HH:mm:ss\")"_s << QStringList{};
    QTest::newRow("escaped quotes") << u"\"a\\\"L\\\"b\" + 'M'"_s << QStringList{u"1: M"_s};
    QTest::newRow("raw string") << u"R\"x(u'G' \"L\"\n)x\" + u'N'"_s << QStringList{u"2: N"_s};
    QTest::newRow("digit separators") << u"30'000'000 + u'O'"_s << QStringList{u"1: O"_s};
    QTest::newRow("character after an identifier")
        << u"c == u'P' || d == U'R'"_s << QStringList{u"1: P"_s, u"1: R"_s};
}

void FunctionLettersTest::source_listsEveryLiteralThatSpellsFunctions()
{
    QFETCH(QString, code);
    QFETCH(QStringList, spelled);

    QCOMPARE(spelled_in(code), spelled);
}

void FunctionLettersTest::sources_spellFunctionLettersInTheTableAlone()
{
    const QString root = QStringLiteral(LC_SOURCE_DIR);
    const QSet<QString> table = {u"link/function_table.h"_s, u"link/function_table.cpp"_s};
    QStringList spelled;
    int files = 0;
    QDirIterator it(root, {u"*.h"_s, u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.sliced(root.size() + 1);
        // The notice client knows nothing of the controller (it is built without the link), so
        // the letters it tests for are its own.
        if (table.contains(relative) || relative.startsWith(u"notices/"))
            continue;
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        ++files;
        for (const QString &place : spelled_in(QString::fromUtf8(file.readAll())))
            spelled << relative + u':' + place;
    }
    QVERIFY2(files > 100, qPrintable(root)); // the tree was found, not an empty folder
    QVERIFY2(spelled.isEmpty(), qPrintable(u"function letters outside the table:\n"_s + spelled.join(u'\n')));
}

QTEST_GUILESS_MAIN(FunctionLettersTest)
#include "function_letters_test.moc"
