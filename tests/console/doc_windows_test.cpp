/*
 * Tests the document windows, the lookup of document files and the hand-over of a file to the
 * system. A recording Dialogs implementation keeps the message boxes and open requests, and a
 * temporary folder tree plays the install layout, so the slots compare recorded calls and resolved
 * paths. Each slot runs between init() and cleanup(), which create and delete the owner widget
 * that the windows hang from. The two QPointer members are handed to the open functions and turn
 * null when a window is destroyed, which is how the tests see whether a window was reused, closed
 * or rebuilt.
 */
#include "console/app/dialogs.h"
#include "console/docs/doc_files.h"
#include "console/docs/doc_texts.h"
#include "console/docs/doc_window.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>

using namespace lc::console;
using namespace lc::console::docs;
using namespace Qt::StringLiterals;

namespace {

// One requested message box. The parent pointer is kept for comparison only and is not owned. The
// recorder fills this by position, so the field order matters.
struct RecordedBox
{
    QString kind;
    QWidget *parent;
    QString title;
    QString text;
};

// Shows nothing on screen, so a test never waits on a modal box. The two file name pickers return
// an empty string and leave no record.
class RecordingDialogs : public Dialogs
{
public:
    void warning(QWidget *parent, const QString &title, const QString &text) override
    {
        boxes.append({u"warning"_s, parent, title, text});
    }
    void error(QWidget *parent, const QString &title, const QString &text) override
    {
        boxes.append({u"error"_s, parent, title, text});
    }
    void information(QWidget *parent, const QString &title, const QString &text) override
    {
        boxes.append({u"information"_s, parent, title, text});
    }
    QString save_file_name(QWidget *, const QString &, const QString &, const QString &,
                           const QString &) override
    {
        return {};
    }
    QString open_file_name(QWidget *, const QString &, const QString &) override { return {}; }
    QString open_with_system(const QString &path) override
    {
        // Recorded before the answer is given, so a refused path is in the list too. With the
        // default refusal start_file() shows no box; a text set there comes back as an error box.
        opened.append(path);
        return refusal;
    }

    QList<RecordedBox> boxes;
    QStringList opened;
    QString refusal;
};

// Creates missing parent folders first, because QFile::open() does not. If opening fails, QVERIFY
// marks the test as failed but returns only from this helper, and the caller goes on.
void write_file(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// A temporary install tree: <root>/bin holds the executable, the shipped copies sit wherever
// shipped_docs_dir() puts them for this platform.
struct DocTree
{
    // Deletes the whole tree when the object goes out of scope, so each data row starts with an
    // empty one.
    QTemporaryDir root;
    QString bin() const { return root.filePath(u"bin"_s); }
    // Paths are compared as strings, so the expected ones are cleaned to hold no "." or ".."
    // parts.
    QString beside(const QString &name) const { return QDir::cleanPath(bin() + u'/' + name); }
    QString shipped(const QString &name) const
    {
        return QDir::cleanPath(shipped_docs_dir(bin()) + u'/' + name);
    }
    // Gives the path of the protocol document itself, not of its folder. The folder lies directly
    // under the root, next to bin.
    QString vendor_folder() const
    {
        return QDir::cleanPath(root.filePath(VENDOR_FOLDER + u'/' + PROTOCOL_DOC_NAME));
    }
    // Creates only bin. Whether the shipped and vendor folders exist is part of what the lookup
    // tests vary, so each test makes them itself.
    DocTree() { QDir().mkpath(bin()); }
};

// Turns the word in an "expected" column into a path. Any word other than beside or shipped gives
// the vendor path, and name is then ignored.
QString pick(const DocTree &tree, const QString &where, const QString &name)
{
    if (where == u"beside")
        return tree.beside(name);
    if (where == u"shipped")
        return tree.shipped(name);
    return tree.vendor_folder();
}

// Counts hidden windows as well, so a result of 0 after closing means the window was destroyed and
// not merely hidden.
int doc_windows_of(QWidget *owner)
{
    return owner->findChildren<DocWindow *>(Qt::FindDirectChildrenOnly).size();
}

} // namespace

class DocWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void secondOpen_raisesTheSameWindow();
    void openAfterClose_buildsFreshWindowScrolledToTop();
    void helpAndProtocol_areIndependentWindows();
    void text_isStyledByLineAndNeverReadAsMarkup();
    void docButton_handsManualToSystemOverItsWindow();
    void rulers_stayOneLineAtMinimumWidth();

    void resourcePath_prefersCopyBesideExecutable_data();
    void resourcePath_prefersCopyBesideExecutable();
    void protocolDocPath_prefersVendorFolder_data();
    void protocolDocPath_prefersVendorFolder();
    void buildTree_holdsShippedDocsWhereLookupExpects();

    void startFile_missingFile_warnsWithAbsolutePath();
    void startFile_systemRefuses_showsItsReason();
    void startFile_existingFile_isOpenedByNormalisedPath();
    void openDocs_missingEverywhere_warnWithTheirTitles_data();
    void openDocs_missingEverywhere_warnWithTheirTitles();

private:
    QWidget *owner = nullptr;
    RecordingDialogs dialogs;
    // Passed to the open functions, which store the window here. It goes null by itself when the
    // window is deleted.
    QPointer<DocWindow> help_win;
    QPointer<DocWindow> proto_win;

    DocWindow *open_help()
    {
        // The callable returns this fixture's recorder by reference, so what a click in the window
        // triggers can be read from dialogs afterwards.
        return open_help_window(help_win, owner, [this]() -> Dialogs & { return dialogs; });
    }
    DocWindow *open_protocol()
    {
        return open_protocol_window(proto_win, owner, [this]() -> Dialogs & { return dialogs; });
    }
};

void DocWindowsTest::init()
{
    owner = new QWidget;
    owner->show();
    // All slots run on one test object, so without this reset boxes, opened paths and a refusal
    // text would carry over into the next slot.
    dialogs = {};
}

void DocWindowsTest::cleanup()
{
    // Deleting the owner also deletes its child windows. Both pointers must be null afterwards;
    // one that is not would point to a window outside the owner's tree.
    delete owner;
    QVERIFY(help_win.isNull() && proto_win.isNull());
}

void DocWindowsTest::secondOpen_raisesTheSameWindow()
{
    DocWindow *first = open_help();
    QVERIFY(QTest::qWaitForWindowExposed(first));
    QCOMPARE(first->windowTitle(), HELP_WINDOW_TITLE);
    QCOMPARE(first->parentWidget(), owner);

    // Moves activation to the other window first. Otherwise the help window could still be active
    // at the end without having been raised again.
    QVERIFY(QTest::qWaitForWindowActive(open_protocol()));
    DocWindow *second = open_help();

    QCOMPARE(second, first);
    QCOMPARE(help_win.data(), first);
    // One help and one protocol window; a count of 3 would mean the second call had built another.
    QCOMPARE(doc_windows_of(owner), 2);
    QVERIFY(QTest::qWaitForWindowActive(first));
}

void DocWindowsTest::openAfterClose_buildsFreshWindowScrolledToTop()
{
    DocWindow *first = open_help();
    QVERIFY(QTest::qWaitForWindowExposed(first));
    QScrollBar *scroll = first->text_view()->verticalScrollBar();
    // The text must be longer than the view, or the later check for scroll position 0 would pass
    // without proving anything.
    QVERIFY(scroll->maximum() > 0);
    scroll->setValue(scroll->maximum());

    QTest::mouseClick(first->close_button(), Qt::LeftButton);
    // Polls while events are processed, since the window need not be gone when the click returns.
    QTRY_VERIFY(help_win.isNull());
    QCOMPARE(doc_windows_of(owner), 0);

    DocWindow *fresh = open_help();
    QVERIFY(QTest::qWaitForWindowExposed(fresh));
    QCOMPARE(doc_windows_of(owner), 1);
    QCOMPARE(fresh->text_view()->verticalScrollBar()->value(), 0);
    QCOMPARE(fresh->text_view()->textCursor().position(), 0);
    QVERIFY(fresh->text_view()->isReadOnly());
}

void DocWindowsTest::helpAndProtocol_areIndependentWindows()
{
    DocWindow *help = open_help();
    DocWindow *protocol = open_protocol();
    QVERIFY(help != protocol);
    QCOMPARE(protocol->windowTitle(), PROTOCOL_WINDOW_TITLE);
    QCOMPARE(protocol->doc_button()->text(), PROTOCOL_DOC_BUTTON);

    protocol->close();
    QTRY_VERIFY(proto_win.isNull());
    QVERIFY(help_win);
    QVERIFY(help->isVisible());
}

void DocWindowsTest::text_isStyledByLineAndNeverReadAsMarkup()
{
    // Puts tags and an entity in the title, section, subsection and body lines. The blocks are 0
    // title, 1 empty, 2 ruler, 3 section, 4 ruler, 5 subsection and 6 body.
    const QString text =
        u"标题 <b>不是粗体</b>\n\n═══\n一、<i>节</i>\n═══\n[1.1 小节 &amp;]\n    正文 <br> 一行\n"_s;
    QPointer<DocWindow> window;
    open_doc_window(
        window, owner, u"样式"_s, text, u"文档"_s, [](QWidget *) {}, help_base_font());

    const QTextDocument *document = window->text_view()->document();
    // Finding the tags and "&amp;" unchanged in the plain text shows that they were not parsed as
    // HTML.
    QVERIFY(document->toPlainText().startsWith(text));
    const int base = help_base_font().pointSize();
    struct Expected
    {
        int block;
        int size;
        bool bold;
        QColor colour;
    };
    // Sizes are relative to the base font, so a different base size keeps the table valid. Block 1
    // is the empty line; it has the section look because a ruler follows it.
    const QList<Expected> expected{{0, base + 4, true, QColor(u"#1565C0"_s)},
                                   {1, base + 1, true, QColor(u"#1565C0"_s)},
                                   {3, base + 1, true, QColor(u"#1565C0"_s)},
                                   {5, base, true, QColor(u"#2E7D32"_s)},
                                   {6, base, false, QColor(u"#212121"_s)}};
    for (const Expected &e : expected) {
        const QTextBlock block = document->findBlockByNumber(e.block);
        const QTextCharFormat format = block.begin().fragment().charFormat();
        QCOMPARE(qRound(format.fontPointSize()), e.size);
        QCOMPARE(format.fontWeight() == QFont::Bold, e.bold);
        QCOMPARE(format.foreground().color(), e.colour);
    }
    window->close();
}

void DocWindowsTest::docButton_handsManualToSystemOverItsWindow()
{
    DocWindow *help = open_help();
    QCOMPARE(help->doc_button()->text(), MD_DOC_BUTTON);
    QTest::mouseClick(help->doc_button(), Qt::LeftButton);

    // The build tree may or may not hold the shipped copy where this test binary looks; either
    // way the manual is the document asked for and any box stands over the help window.
    if (dialogs.opened.isEmpty()) {
        // When no file is found there must be exactly one box, with the help window as its parent
        // and not the owner. Its text ends with the path, hence with the document name.
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().parent, help);
        QVERIFY(dialogs.boxes.first().text.endsWith(MD_DOC_NAME));
    } else {
        QCOMPARE(dialogs.opened.size(), 1);
        QVERIFY(dialogs.opened.first().endsWith(MD_DOC_NAME));
        QVERIFY(dialogs.boxes.isEmpty());
    }
}

void DocWindowsTest::rulers_stayOneLineAtMinimumWidth()
{
    DocWindow *protocol = open_protocol();
    // The minimum width is the tightest case for wrapping, so it is set before the layout is
    // examined.
    protocol->resize(protocol->minimumSize());
    QVERIFY(QTest::qWaitForWindowExposed(protocol));

    int rulers = 0;
    for (QTextBlock block = protocol->text_view()->document()->begin(); block.isValid();
         block = block.next()) {
        if (!block.text().startsWith(u'═'))
            continue;
        ++rulers;
        // Retries because the line count is only meaningful once the block has been laid out at
        // the new width.
        QTRY_COMPARE(block.layout()->lineCount(), 1);
    }
    // Without this the test would pass on a text in which the loop found no ruler at all.
    QVERIFY(rulers > 0);
}

void DocWindowsTest::resourcePath_prefersCopyBesideExecutable_data()
{
    QTest::addColumn<bool>("besideCopy");
    QTest::addColumn<bool>("shippedFolder");
    QTest::addColumn<bool>("shippedCopy");
    QTest::addColumn<QString>("expected");

    QTest::newRow("copy beside the executable wins") << true << true << true << u"beside"_s;
    QTest::newRow("shipped copy") << false << true << true << u"shipped"_s;
    // The existing folder decides here, not the file: the result still points into the shipped
    // folder.
    QTest::newRow("shipped folder without the file") << false << true << false << u"shipped"_s;
    // With no copy anywhere the path beside the executable is returned, although nothing exists
    // there.
    QTest::newRow("no shipped folder") << false << false << false << u"beside"_s;
}

void DocWindowsTest::resourcePath_prefersCopyBesideExecutable()
{
    QFETCH(bool, besideCopy);
    QFETCH(bool, shippedFolder);
    QFETCH(bool, shippedCopy);
    QFETCH(QString, expected);

    DocTree tree;
    if (besideCopy)
        write_file(tree.beside(MD_DOC_NAME));
    if (shippedFolder)
        QDir().mkpath(shipped_docs_dir(tree.bin()));
    if (shippedCopy)
        write_file(tree.shipped(MD_DOC_NAME));

    QCOMPARE(resource_path(MD_DOC_NAME, tree.bin()), pick(tree, expected, MD_DOC_NAME));
    // The manual's own lookup has to agree with the general one in each row.
    QCOMPARE(md_doc_path(tree.bin()), pick(tree, expected, MD_DOC_NAME));
}

void DocWindowsTest::protocolDocPath_prefersVendorFolder_data()
{
    QTest::addColumn<bool>("vendorCopy");
    QTest::addColumn<bool>("besideCopy");
    QTest::addColumn<bool>("shippedCopy");
    QTest::addColumn<QString>("expected");

    // Each row takes away the winner of the row before, so together they fix the order vendor,
    // beside, shipped.
    QTest::newRow("vendor folder wins") << true << true << true << u"vendor"_s;
    QTest::newRow("beside the executable over shipped") << false << true << true << u"beside"_s;
    QTest::newRow("shipped copy last") << false << false << true << u"shipped"_s;
}

void DocWindowsTest::protocolDocPath_prefersVendorFolder()
{
    QFETCH(bool, vendorCopy);
    QFETCH(bool, besideCopy);
    QFETCH(bool, shippedCopy);
    QFETCH(QString, expected);

    DocTree tree;
    // Present in each row, so the file and not its folder has to decide. In the second row the
    // folder is empty and the copy beside the executable is chosen.
    QDir().mkpath(tree.root.filePath(VENDOR_FOLDER));
    if (vendorCopy)
        write_file(tree.vendor_folder());
    if (besideCopy)
        write_file(tree.beside(PROTOCOL_DOC_NAME));
    if (shippedCopy)
        write_file(tree.shipped(PROTOCOL_DOC_NAME));

    QCOMPARE(protocol_doc_path(tree.bin()), pick(tree, expected, PROTOCOL_DOC_NAME));
}

void DocWindowsTest::buildTree_holdsShippedDocsWhereLookupExpects()
{
    const QString bin_dir = qEnvironmentVariable("LC_BIN_DIR");
    if (bin_dir.isEmpty())
        QSKIP("LC_BIN_DIR is set when the test runs through CTest");
    for (const QString &name : {MD_DOC_NAME, PROTOCOL_DOC_NAME}) {
        const QString path = resource_path(name, bin_dir);
        // QFileInfo::size() is 0 for a missing file too, so this one check covers both absent and
        // empty documents.
        QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
        // A copy lying beside the executable would win the lookup and fail here, as the build has
        // to put the documents in the shipped folder.
        QCOMPARE(path, QDir::cleanPath(shipped_docs_dir(bin_dir) + u'/' + name));
    }
}

void DocWindowsTest::startFile_missingFile_warnsWithAbsolutePath()
{
    QTemporaryDir dir;
    // The first folder is never created. The path is cleaned as text, so the warning below names
    // the file directly inside the temporary folder.
    const QString path = dir.filePath(u"子 目录/../缺少的 文档.md"_s);

    start_file(dialogs, owner, path, u"说明文档"_s, u"未找到使用说明文档"_s);

    QVERIFY(dialogs.opened.isEmpty());
    QCOMPARE(dialogs.boxes.size(), 1);
    const RecordedBox box = dialogs.boxes.first();
    QCOMPARE(box.kind, u"warning"_s);
    QCOMPARE(box.parent, owner);
    QCOMPARE(box.title, u"说明文档"_s);
    QCOMPARE(box.text,
             u"未找到使用说明文档:\n"_s + QDir::toNativeSeparators(dir.filePath(u"缺少的 文档.md"_s)));
}

void DocWindowsTest::startFile_systemRefuses_showsItsReason()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"文档.md"_s);
    write_file(path);
    // The tag must reach the box text unchanged, after the fixed first line. The path is still
    // expected in opened, as the system was asked before it refused.
    dialogs.refusal = u"没有关联的程序 <b>"_s;

    start_file(dialogs, owner, path, u"协议文档"_s, u"未找到原始协议文档"_s);

    QCOMPARE(dialogs.opened, QStringList{path});
    QCOMPARE(dialogs.boxes.size(), 1);
    const RecordedBox box = dialogs.boxes.first();
    QCOMPARE(box.kind, u"error"_s);
    QCOMPARE(box.title, u"协议文档"_s);
    QCOMPARE(box.text, u"无法打开文档:\n没有关联的程序 <b>"_s);
}

void DocWindowsTest::startFile_existingFile_isOpenedByNormalisedPath()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"带 空格/上位机使用说明.md"_s);
    write_file(path);

    // Cleans to the path written above: "./" drops out and "其他/.." cancels, even though that
    // subfolder does not exist.
    start_file(dialogs, owner, dir.filePath(u"带 空格/./其他/../上位机使用说明.md"_s), u"说明文档"_s, u"x"_s);

    QCOMPARE(dialogs.opened, QStringList{path});
    QVERIFY(dialogs.boxes.isEmpty());
}

void DocWindowsTest::openDocs_missingEverywhere_warnWithTheirTitles_data()
{
    QTest::addColumn<bool>("protocol");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("name");

    QTest::newRow("manual") << false << MD_DOC_BOX_TITLE << MD_DOC_NOT_FOUND << MD_DOC_NAME;
    QTest::newRow("vendor table") << true << PROTOCOL_DOC_BOX_TITLE << PROTOCOL_DOC_NOT_FOUND
                                  << PROTOCOL_DOC_NAME;
}

// With the shipped folder present but empty, the warning names the shipped copy: that is the
// last place looked at.
void DocWindowsTest::openDocs_missingEverywhere_warnWithTheirTitles()
{
    QFETCH(bool, protocol);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, name);

    DocTree tree;
    QDir().mkpath(shipped_docs_dir(tree.bin()));
    // No vendor folder is created, so both branches find nothing and end at the shipped path; only
    // title, message and file name differ.
    if (protocol)
        open_protocol_doc(dialogs, owner, tree.bin());
    else
        open_md_doc(dialogs, owner, tree.bin());

    QVERIFY(dialogs.opened.isEmpty());
    QCOMPARE(dialogs.boxes.size(), 1);
    QCOMPARE(dialogs.boxes.first().title, title);
    QCOMPARE(dialogs.boxes.first().text, message + u":\n"_s + QDir::toNativeSeparators(tree.shipped(name)));
}

QTEST_MAIN(DocWindowsTest)
#include "doc_windows_test.moc"
