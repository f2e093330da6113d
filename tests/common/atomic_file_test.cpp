/*
 * Calls save_atomically on real files in a fresh temporary folder and checks the content, the
 * reported failure and that no extra file stays behind. One slot replaces an existing file; the
 * other runs a table of places that can or cannot be written.
 */
#include "common/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lc::common;
using namespace Qt::StringLiterals;

namespace {

QByteArray content_of(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

} // namespace

class AtomicFileTest : public QObject
{
    Q_OBJECT

private slots:
    void existingFile_replacedWholeAndNothingLeftBeside();
    void place_data();
    void place();
};

void AtomicFileTest::existingFile_replacedWholeAndNothingLeftBeside()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"参数 A.json"_s);
    // Longer than the second content on purpose: writing over it without truncating would leave
    // 4091 old bytes after "short".
    QCOMPARE(save_atomically(path, QByteArray(4096, 'x')), std::nullopt);
    QCOMPARE(save_atomically(path, "short"), std::nullopt);

    QCOMPARE(content_of(path), QByteArray("short"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"参数 A.json"_s});
}

void AtomicFileTest::place_data()
{
    QTest::addColumn<QString>("relative"); // the file's path in a fresh folder
    QTest::addColumn<bool>("create");      // MissingFolders::Create
    QTest::addColumn<bool>("written");

    QTest::newRow("missing folder refused") << u"没有的目录/a.csv"_s << false << false;
    QTest::newRow("missing folders made") << u"a/b/c.txt"_s << true << true;
    // Creating folders is allowed in this row and the next, so the refusal comes from what already
    // occupies the path.
    QTest::newRow("a folder where the file goes") << u"taken"_s << true << false;
    QTest::newRow("a file where a folder goes") << u"plain/a.txt"_s << true << false;
}

void AtomicFileTest::place()
{
    QFETCH(QString, relative);
    QFETCH(bool, create);
    QFETCH(bool, written);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // These two obstacles exist in every row, so the listing at the end is the same for all.
    QVERIFY(QDir(dir.path()).mkdir(u"taken"_s));
    QFile plain(dir.filePath(u"plain"_s));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString path = dir.filePath(relative);

    const std::optional<QString> failure =
        save_atomically(path, "content", create ? MissingFolders::Create : MissingFolders::Refuse);

    QCOMPARE(!failure, written);
    QVERIFY(!failure || !failure->isEmpty()); // a failure always says why
    if (written)
        QCOMPARE(content_of(path), QByteArray("content"));
    // Lists only files directly in the folder: a/b/c.txt does not appear, but a temporary file
    // left here would.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"plain"_s});
}

QTEST_GUILESS_MAIN(AtomicFileTest)
#include "atomic_file_test.moc"
