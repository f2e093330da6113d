/*
 * Runs SeenStore against real files below a temporary directory: what mark() writes, what a new
 * store loads, and what happens when saving fails. Many checks build a second store on the same
 * path, because only that shows what reached the disk and not just the memory of the first. Each
 * test declares TempUserDirs before its store, so the directory outlives the store.
 */
#include "notices/seen_store.h"

#include "notices_env.h"

#include <QDir>
#include <QTest>

using namespace lc::notices;

class SeenStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void mark_writesSortedArrayAndCreatesDirectory();
    void mark_keepsLargestInFileButAllInMemory();
    void load_data();
    void load();
    void save_failure_keepsMarkInMemoryAndLogs();
};

void SeenStoreTest::mark_writesSortedArrayAndCreatesDirectory()
{
    const TempUserDirs dirs;
    const QString path = dirs.path(QStringLiteral("a/b/seen_notices.json"));
    SeenStore store(path);
    // The ids come unsorted and 2 comes twice, while the file must hold 2, 5 and 9 once each in
    // rising order.
    for (const qint64 id : {9, 2, 5, 2}) {
        store.mark(id);
    }
    QCOMPARE(read_file(path), QByteArray("[2, 5, 9]"));
    QVERIFY(store.is_seen(5));
    QVERIFY(!store.is_seen(3));
    // Hidden files are listed too, so a temporary file left beside the store would fail the
    // comparison.
    QCOMPARE(QDir(dirs.path(QStringLiteral("a/b"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("seen_notices.json")});
    QVERIFY(SeenStore(path).is_seen(9));
}

void SeenStoreTest::mark_keepsLargestInFileButAllInMemory()
{
    const TempUserDirs dirs;
    const QString path = dirs.path(QStringLiteral("seen_notices.json"));
    QCOMPARE(SeenStore(path).max_keep, 500);
    // A small max_keep shows the same rule as 501 marks on the default 500, without 501 synced writes.
    SeenStore store(path, 5);
    // Going downward makes the last id the one to drop: five marks fill the file with 2 to 6, then
    // 1 is the smallest of six and stays in memory only.
    for (const qint64 id : {6, 5, 4, 3, 2, 1}) {
        store.mark(id);
    }
    QCOMPARE(read_file(path), QByteArray("[2, 3, 4, 5, 6]"));
    QVERIFY(store.is_seen(1));
    QVERIFY(!SeenStore(path).is_seen(1));
    QVERIFY(SeenStore(path).is_seen(2));
}

void SeenStoreTest::load_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<qint64>>("seen");
    QTest::newRow("array") << QByteArray("[3, 7, 12]") << QList<qint64>{3, 7, 12};
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a load that went through
    // floating point would come back with a different id.
    QTest::newRow("negative and large")
        << QByteArray("[-4, 9007199254740993]") << QList<qint64>{-4, 9007199254740993};
    // Text that fails to parse gives no ids at all, not even the complete 3 and 7 before the cut.
    QTest::newRow("cut off") << QByteArray("[3, 7, 1") << QList<qint64>{};
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[3]") << QList<qint64>{};
    QTest::newRow("invalid UTF-8") << QByteArray("[3, \"\xFF\"]") << QList<qint64>{};
    QTest::newRow("number at top") << QByteArray("3") << QList<qint64>{};
    QTest::newRow("null at top") << QByteArray("null") << QList<qint64>{};
    QTest::newRow("object at top") << QByteArray(R"({"3": 1})") << QList<qint64>{};
    QTest::newRow("non-integer elements skipped")
        << QByteArray(R"([1, "2", 3.5, true, [4], 5])") << QList<qint64>{1, 5};
}

void SeenStoreTest::load()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<qint64>, seen);
    const TempUserDirs dirs;
    const QString path = dirs.path(QStringLiteral("seen_notices.json"));
    write_file(path, content);
    const SeenStore store(path);
    // The range covers the small ids of the rows and their neighbours, so it also proves that
    // skipped elements such as 2, 3 and 4 in the last row were not taken in.
    for (qint64 id = -5; id <= 13; ++id) {
        QCOMPARE(store.is_seen(id), seen.contains(id));
    }
    // Ids outside the range above, such as the large one, are checked only here.
    for (const qint64 id : seen) {
        QVERIFY(store.is_seen(id));
    }
}

void SeenStoreTest::save_failure_keepsMarkInMemoryAndLogs()
{
    const TempUserDirs dirs;
    // A regular file takes the name of the parent directory, so the directory cannot be created
    // and the save fails.
    write_file(dirs.path(QStringLiteral("blocked")), "a file where the directory should be");
    SeenStore store(dirs.path(QStringLiteral("blocked/seen_notices.json")));
    // Capturing starts after the store is built, so the single expected line can only come from
    // mark().
    const BridgeLogCapture log;
    store.mark(4);
    QVERIFY(store.is_seen(4));
    QCOMPARE(log.lines().size(), 1);
    QVERIFY(log.lines().first().startsWith(QStringLiteral("seen store save failed: ")));
}

QTEST_GUILESS_MAIN(SeenStoreTest)
#include "seen_store_test.moc"
