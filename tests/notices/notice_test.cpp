/*
 * Checks how a notice is read from JSON and how it is put into words. Each _data method fills a
 * table, and Qt Test runs the test of the same name once per row. Input passes through parse_json
 * and then Notice::from_json. The rows pin down a lenient reading: values that count as false
 * become defaults and others are converted where possible, while an id that cannot be converted
 * raises BridgeError.
 */
#include "notices/bridge_error.h"
#include "notices/notice.h"

#include <QTest>

using namespace lc::notices;

class NoticeTest : public QObject
{
    Q_OBJECT

private slots:
    void fromJson_data();
    void fromJson();
    void fromJson_keepsTimesUnchanged();
    void fromJson_raises_data();
    void fromJson_raises();
    void levelText_data();
    void levelText();
    void debugText_namesIdLevelAndTitle();
};

void NoticeTest::fromJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("is_popup");
    // The unknown member "extra" must be ignored, and the line break in the content must survive.
    QTest::newRow("all members") << QByteArray(R"({"id":7,"title":"T","content":"a\nb","level":"warning",)"
                                               R"("is_popup":true,"extra":1})")
                                 << qint64(7) << "T"
                                 << "a\nb"
                                 << "warning" << true;
    QTest::newRow("empty object gives defaults") << QByteArray("{}") << qint64(0) << ""
                                                 << ""
                                                 << "info" << false;
    // Values of the wrong type that count as false act as if absent, so level falls back to "info"
    // and not to an empty text.
    QTest::newRow("false values give defaults")
        << QByteArray(R"({"id":false,"title":null,"content":0,"level":"","is_popup":[]})") << qint64(0) << ""
        << ""
        << "info" << false;
    // 12.9 gives 12: the fraction is cut, not rounded.
    QTest::newRow("id fraction cut") << QByteArray(R"({"id":12.9})") << qint64(12) << ""
                                     << ""
                                     << "info" << false;
    QTest::newRow("id text with blanks") << QByteArray(R"({"id":" 33 "})") << qint64(33) << ""
                                         << ""
                                         << "info" << false;
    QTest::newRow("id true") << QByteArray(R"({"id":true})") << qint64(1) << ""
                             << ""
                             << "info" << false;
    QTest::newRow("id text zero") << QByteArray(R"({"id":"0"})") << qint64(0) << ""
                                  << ""
                                  << "info" << false;
    // A non-empty text counts as true whatever it says, so "0" turns the popup on.
    QTest::newRow("popup text 0 is true") << QByteArray(R"({"is_popup":"0"})") << qint64(0) << ""
                                          << ""
                                          << "info" << true;
    QTest::newRow("unknown level kept") << QByteArray(R"({"level":"urgent"})") << qint64(0) << ""
                                        << ""
                                        << "urgent" << false;
    // A value that is no text is shown as its JSON text, so [1] becomes "[1]" and raises nothing.
    QTest::newRow("number title shown as its text")
        << QByteArray(R"({"title":5,"content":[1]})") << qint64(0) << "5"
        << "[1]"
        << "info" << false;
}

void NoticeTest::fromJson()
{
    QFETCH(QByteArray, json);
    const Notice notice = Notice::from_json(parse_json(json));
    QTEST(notice.id, "id");
    QTEST(notice.title, "title");
    QTEST(notice.content, "content");
    QTEST(notice.level, "level");
    QTEST(notice.is_popup, "is_popup");
}

void NoticeTest::fromJson_keepsTimesUnchanged()
{
    const Notice notice =
        Notice::from_json(parse_json(R"({"start_time":"2024-01-01","end_time":[1,{"a":2}]})"));
    // Time members keep the JSON value they came with, nested parts included; one that is absent
    // stays null.
    QVERIFY(notice.start_time == Json("2024-01-01"));
    QVERIFY(notice.end_time == parse_json(R"([1,{"a":2}])"));
    QVERIFY(notice.created_at.is_null());
}

void NoticeTest::fromJson_raises_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("not an object") << QByteArray("[1]");
    QTest::newRow("text") << QByteArray("\"notice\"");
    QTest::newRow("id word") << QByteArray(R"({"id":"abc"})");
    QTest::newRow("id array") << QByteArray(R"({"id":[1]})");
    QTest::newRow("id object") << QByteArray(R"({"id":{"n":1}})");
    // 1e30 is a valid JSON number but lies far beyond the qint64 maximum of about 9.2e18. It must
    // raise, since C++ leaves the conversion of such a double undefined.
    QTest::newRow("id past 64 bits") << QByteArray(R"({"id":1e30})");
}

void NoticeTest::fromJson_raises()
{
    QFETCH(QByteArray, json);
    QVERIFY_THROWS_EXCEPTION(BridgeError, Notice::from_json(parse_json(json)));
}

void NoticeTest::levelText_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("text");
    QTest::newRow("info") << "info"
                          << "普通";
    QTest::newRow("warning") << "warning"
                             << "重要";
    QTest::newRow("critical") << "critical"
                              << "紧急";
    // Level names match by exact case, so "Critical" is an unknown level and comes back unchanged.
    QTest::newRow("other") << "Critical"
                           << "Critical";
}

void NoticeTest::levelText()
{
    QFETCH(QString, level);
    QFETCH(QString, text);
    Notice notice;
    notice.level = level;
    QCOMPARE(notice.level_text(), text);
}

void NoticeTest::debugText_namesIdLevelAndTitle()
{
    // The title holds "%1" on purpose: if the text were built with chained arg() calls, a later
    // argument could land inside the title.
    const Notice notice = Notice::from_json(parse_json(R"({"id":3,"title":"维护 %1","level":"critical"})"));
    QCOMPARE(notice.debug_text(), QStringLiteral("<Notice #3 [critical] 维护 %1>"));
}

// A QCoreApplication is enough here, so the test needs no display.
QTEST_GUILESS_MAIN(NoticeTest)
#include "notice_test.moc"
