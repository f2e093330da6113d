/*
 * Runs a shown TrafficLog through appends, scrolling, mouse and key gestures, line edits and
 * accessibility queries, and checks what the operator and a screen reader would get. Text put in
 * with append_text counts as a line at once but has no place on screen until a batch takes it in,
 * either through flush_pending or through a tick of the frame clock. The tests therefore flush or
 * let time pass before they ask for line rectangles, click on lines or read the accessible text. A
 * new log is built for each test, while the clock and its time source are shared by the whole run.
 */
#include "accessibility_recorder.h"
#include "console/app/frame_clock.h"
#include "console/log/traffic_log.h"
#include "console/look/look.h"
#include "console/panels/report_batch.h"
#include "display_time.h"
#include "link/controller_state.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

using lc::console::FrameClock;
using lc::console::ReportBatch;
using lc::console::TrafficLog;
using lc::link::ControllerState;

class TrafficLogTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void batch_bringsTheNewestLineIntoView();
    void batch_followsTheEndAfterTheOperatorScrolled();
    void linesWaitForTheirBatch();
    void linesShowOnTheControlsFrame();
    void batches_showWhatAFullPaintShows();
    void longRxLine_wrapsWhereTheWidthRunsOut();
    // Qt Test pairs a slot with its data by name: the function ending in _data runs first, and the
    // test then runs once for each row it added.
    void selection_copiesItsLines_data();
    void selection_copiesItsLines();
    void contextMenu_copiesTheLineClicked();
    void edit_data();
    void edit();
    void edit_holdsTheViewUntilItEnds();
    void clear_emptiesTheView();
    void look_isTheLogsOwn();
    void accessibleText_readsTheLinesAsShown();
    void accessibleCaret_followsTheEndUntilTheOperatorMoves();
    void accessibleSelection_isTheSelectedLines();
    void accessibleEvents_data();
    void accessibleEvents();
    void accessibleGeometry_findsTheCharacterOnScreen();

private:
    void fill(int lines);
    QAccessibleTextInterface *accessible_text() const;
    QPoint point_of(qsizetype line) const;

    // Must stay declared before clock, whose initializer calls time.now(); members are built in
    // the order of declaration.
    DisplayTime time;
    FrameClock clock{nullptr, time.now()};
    // Declared after the clock it is built with, so it is also destroyed first.
    std::unique_ptr<TrafficLog> log;
};

// Qt Test calls this before each test function and each data row, so no lines, selection or open
// editor carry over. The wait for exposure matters because later checks rely on a laid-out
// viewport and, in one test, on pixels from the screen.
void TrafficLogTest::init()
{
    log = std::make_unique<TrafficLog>(clock);
    log->resize(400, 300);
    log->show();
    QVERIFY(QTest::qWaitForWindowExposed(log.get()));
}

void TrafficLogTest::cleanup()
{
    log.reset();
}

void TrafficLogTest::fill(int lines)
{
    for (int n = 0; n < lines; ++n)
        log->append_text(QStringLiteral("[RX] line %1\n").arg(n));
    log->flush_pending();
}

// Gives null when the log has no accessible interface or that interface offers no text.
QAccessibleTextInterface *TrafficLogTest::accessible_text() const
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(log.get());
    return iface ? iface->textInterface() : nullptr;
}

// The point is in viewport coordinates, as the mouse helpers expect. The line must already be
// flushed and in view, since a waiting line has an empty rectangle.
QPoint TrafficLogTest::point_of(qsizetype line) const
{
    return log->line_rect(line).center();
}

void TrafficLogTest::batch_bringsTheNewestLineIntoView()
{
    fill(1000);

    QScrollBar *bar = log->verticalScrollBar();
    // Without something to scroll, the next comparison would hold trivially as 0 == 0.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    const QRect newest = log->line_rect(999);
    QVERIFY(log->viewport()->rect().contains(newest));
    QCOMPARE(log->line_at(newest.center()), 999);
}

void TrafficLogTest::batch_followsTheEndAfterTheOperatorScrolled()
{
    fill(1000);
    log->verticalScrollBar()->setValue(0);
    // Proves that the view really left the end before the next batch arrives.
    QCOMPARE(log->line_at(QPoint(10, 10)), 0);

    fill(1);

    // The first fill took indices 0 to 999, so the single new line is 1000. Its batch must bring
    // the view back down from the top.
    QVERIFY(log->viewport()->rect().contains(log->line_rect(1000)));
}

void TrafficLogTest::linesWaitForTheirBatch()
{
    log->append_text(QStringLiteral("[TX] SZ#\n"));
    // The count includes lines that still wait, while the rectangle stays empty until the frame.
    QCOMPARE(log->line_count(), 1);
    QVERIFY(log->line_rect(0).isEmpty());

    time.pass(clock, FrameClock::FRAME_MS);
    QVERIFY(!log->line_rect(0).isEmpty());
}

// The log and the controls catch up on one tick, so the window paints once a frame for both.
void TrafficLogTest::linesShowOnTheControlsFrame()
{
    ControllerState state;
    QStringList shown;
    ReportBatch batch(
        state, clock, QStringLiteral("L"), {},
        [&](QChar, int, qint64 value) { shown << QString::number(value); }, nullptr);
    state.report_channel(u'L', 0, 1); // shows at once
    state.report_channel(u'L', 0, 2); // waits
    log->append_text(QStringLiteral("[RX] LA0002\n"));
    // The second value is held back, so both it and the log line are now waiting for the same
    // clock.
    QCOMPARE(shown, QStringList{"1"});

    time.pass(clock);
    QCOMPARE(shown, (QStringList{"1", "2"}));
    // No flush_pending was called: the tick that released the value 2 must also have placed the
    // log line.
    QVERIFY(!log->line_rect(0).isEmpty());
}

void TrafficLogTest::batches_showWhatAFullPaintShows()
{
    // The batches move the pixels already drawn and draw only the new lines: what the screen shows
    // must be what drawing everything anew shows.
    const auto on_screen = [&] {
        // Lets a pending repaint reach the screen before the picture is taken. The picture comes
        // from the screen because QWidget::grab would render the widget afresh and could not show
        // stale pixels left by a move.
        QCoreApplication::processEvents();
        // grabWindow counts from the window's corner, so the viewport's offset inside the log is
        // added to leave out the frame and scroll bar.
        const QRect area(log->viewport()->mapTo(log.get(), QPoint(0, 0)), log->viewport()->size());
        return log->screen()
            ->grabWindow(log->winId(), area.x(), area.y(), area.width(), area.height())
            .toImage();
    };
    fill(100);
    // The picture is dropped; the call is there to get the first 100 lines painted, so that the
    // batches have drawn pixels to move.
    on_screen();
    for (int batch = 0; batch < 6; ++batch) {
        // The lines grow from 5 characters in batch 0 to 155 in batch 5, so the distance the old
        // pixels must move is not the same each time.
        log->append_text(QStringLiteral("[RX] ") + QString(batch * 30, QLatin1Char('A')) + QLatin1Char('\n'));
        log->append_text(QStringLiteral("[TX] SZ#\n"));
        log->flush_pending();
        // Paints follow batches 1, 3 and 5, so each paint has to account for two batches at once.
        if (batch % 2 == 1) // and two batches between two paints
            on_screen();
    }
    const QImage moved = on_screen();

    // Marks the whole viewport for repainting; the next on_screen call processes that paint and
    // must find the same picture.
    log->viewport()->update();
    QCOMPARE(on_screen(), moved);
}

void TrafficLogTest::longRxLine_wrapsWhereTheWidthRunsOut()
{
    const QString line = QStringLiteral("[RX] ") + QStringLiteral("LA0100B0080C0255D0010").repeated(10);
    // The line is 5 + 10 * 21 = 215 characters long and has no blank after the prefix, so a wrap
    // at words would have only one place to break.
    log->append_text(line + QLatin1Char('\n'));
    log->flush_pending();

    const QStringList rows = log->rows(0);
    QVERIFY(rows.size() > 1);
    // Joined without a separator, the rows must give the line back: wrapping neither drops nor
    // adds a character.
    QCOMPARE(rows.join(QString()), line);
    // Every row but the last is as full as the width allows: "[RX] " is not left alone on the
    // first, as a word wrap would leave it.
    const QFontMetrics metrics(log->font());
    const int width = log->line_rect(0).width();
    for (qsizetype row = 0; row + 1 < rows.size(); ++row) {
        QVERIFY(metrics.horizontalAdvance(rows[row]) <= width);
        // The first character of the next row would no longer have fitted. The last row is left
        // out of the loop because it may be short.
        QVERIFY(metrics.horizontalAdvance(rows[row] + rows[row + 1].front()) > width);
    }
    QCOMPARE(log->line_rect(0).height(), rows.size() * metrics.lineSpacing());
}

// A gesture is a list of steps split at ", ", each a word followed by its numbers. For clicks and
// drags the numbers are line indices, but for shift-down the number is how often the key is
// pressed. The copied text is in log order whichever way the drag went, with no line feed after
// its last line.
void TrafficLogTest::selection_copiesItsLines_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("copied");

    QTest::newRow("click") << "click 3"
                           << "[RX] line 3";
    QTest::newRow("drag down") << "drag 2 4"
                               << "[RX] line 2\n[RX] line 3\n[RX] line 4";
    QTest::newRow("drag up") << "drag 4 3"
                             << "[RX] line 3\n[RX] line 4";
    QTest::newRow("shift click") << "click 1, shift-click 2"
                                 << "[RX] line 1\n[RX] line 2";
    QTest::newRow("keys") << "click 1, shift-down 2"
                          << "[RX] line 1\n[RX] line 2\n[RX] line 3";
    QTest::newRow("select all") << "ctrl-a"
                                << "[RX] line 0\n[RX] line 1\n[RX] line 2\n[RX] line 3\n[RX] line 4";
}

void TrafficLogTest::selection_copiesItsLines()
{
    QFETCH(QString, gesture);
    QFETCH(QString, copied);
    fill(5);
    // Empties what an earlier row copied, which could otherwise pass for this row's result.
    QGuiApplication::clipboard()->clear();
    QWidget *view = log->viewport();

    for (const QString &step : gesture.split(QStringLiteral(", "))) {
        const QStringList words = step.split(QLatin1Char(' '));
        if (words[0] == QLatin1String("click"))
            QTest::mouseClick(view, Qt::LeftButton, {}, point_of(words[1].toInt()));
        if (words[0] == QLatin1String("shift-click"))
            QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, point_of(words[1].toInt()));
        if (words[0] == QLatin1String("drag")) {
            QTest::mousePress(view, Qt::LeftButton, {}, point_of(words[1].toInt()));
            QTest::mouseMove(view, point_of(words[2].toInt()));
            QTest::mouseRelease(view, Qt::LeftButton, {}, point_of(words[2].toInt()));
        }
        if (words[0] == QLatin1String("shift-down")) {
            for (int n = 0; n < words[1].toInt(); ++n)
                QTest::keyClick(log.get(), Qt::Key_Down, Qt::ShiftModifier);
        }
        if (words[0] == QLatin1String("ctrl-a"))
            QTest::keySequence(log.get(), QKeySequence::SelectAll);
    }
    QTest::keySequence(log.get(), QKeySequence::Copy);

    QCOMPARE(log->selected_text(), copied);
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
}

void TrafficLogTest::contextMenu_copiesTheLineClicked()
{
    fill(5);
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(log->viewport(), Qt::LeftButton, {}, point_of(1));

    QTest::mousePress(log->viewport(), Qt::RightButton, {}, point_of(3));
    // The menu request is sent by hand after the right press, with the same point in viewport and
    // in global coordinates.
    QContextMenuEvent menu_request(QContextMenuEvent::Mouse, point_of(3),
                                   log->viewport()->mapToGlobal(point_of(3)));
    QApplication::sendEvent(log->viewport(), &menu_request);
    // The menu must still exist once sendEvent has returned, so it has to be opened without
    // blocking until it closes.
    auto *menu = log->findChild<QMenu *>();
    QVERIFY(menu);
    // Relies on the copy action being the first in the menu.
    menu->actions().value(0)->trigger();

    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("[RX] line 3"));
}

void TrafficLogTest::edit_data()
{
    QTest::addColumn<QString>("opened_by");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("closing_key");
    QTest::addColumn<QString>("line");

    QTest::newRow("double-click, Enter keeps")
        << "double-click"
        << " checked 中" << int(Qt::Key_Return) << "[RX] line 1 checked 中";
    // Key_Enter is the key on the numeric keypad and Key_Return the one on the main block; between
    // them the rows cover both.
    QTest::newRow("F2, Enter keeps") << "F2"
                                     << "!" << int(Qt::Key_Enter) << "[RX] line 1!";
    QTest::newRow("Escape drops") << "F2"
                                  << "!" << int(Qt::Key_Escape) << "[RX] line 1";
}

void TrafficLogTest::edit()
{
    QFETCH(QString, opened_by);
    QFETCH(QString, typed);
    QFETCH(int, closing_key);
    QFETCH(QString, line);
    fill(3);

    if (opened_by == QLatin1String("F2")) {
        QTest::mouseClick(log->viewport(), Qt::LeftButton, {}, point_of(1));
        QTest::keyClick(log.get(), Qt::Key_F2);
    } else {
        QTest::mouseDClick(log->viewport(), Qt::LeftButton, {}, point_of(1));
    }
    auto *editor = log->findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("[RX] line 1"));
    QTRY_VERIFY(editor->hasFocus());
    // Moves the cursor to the end and drops any selection; with the text selected, insert would
    // replace it instead of adding to it.
    editor->end(false);
    editor->insert(typed);
    QTest::keyClick(editor, Qt::Key(closing_key));

    // Runs the event loop until the editor is gone, as it may be deleted only after the key press
    // has been handled.
    QTRY_VERIFY(!log->findChild<QLineEdit *>());
    QCOMPARE(log->lines().line(1), line);
    QCOMPARE(log->full_text(), QStringLiteral("[RX] line 0\n%1\n[RX] line 2\n").arg(line));
    // Copying without another click shows that the edited line is still the selected one, with its
    // new text.
    QTest::keySequence(log.get(), QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), line);
    QVERIFY(log->hasFocus());
}

void TrafficLogTest::edit_holdsTheViewUntilItEnds()
{
    fill(100);
    log->edit_line(99);
    auto *editor = log->findChild<QLineEdit *>();
    QVERIFY(editor);

    fill(100);
    QVERIFY(log->line_rect(199).isEmpty());
    // The editor must stay over its line; had the view followed the new lines, the two would have
    // come apart.
    QCOMPARE(editor->geometry().top(), log->line_rect(99).top());

    QTest::keyClick(editor, Qt::Key_Escape);
    fill(1);
    // With the editor closed, the next batch brings the newest line, index 200, into view again.
    QVERIFY(log->viewport()->rect().contains(log->line_rect(200)));
}

void TrafficLogTest::clear_emptiesTheView()
{
    fill(1000);
    // Gives clear_all a selection to drop, so that the check of selected_text below means
    // something.
    QTest::keySequence(log.get(), QKeySequence::SelectAll);

    log->clear_all();

    QCOMPARE(log->line_count(), 0);
    QCOMPARE(log->full_text(), QString());
    QCOMPARE(log->selected_text(), QString());
    QCOMPARE(log->verticalScrollBar()->maximum(), 0);
    fill(1);
    // Indices start again at 0 after clearing, and hit testing must agree with that.
    QCOMPARE(log->line_at(point_of(0)), 0);
}

void TrafficLogTest::look_isTheLogsOwn()
{
    QCOMPARE(log->font().family(), lc::console::latin_mono_font(9).family());
    QCOMPARE(log->font().pointSize(), 9);
    QVERIFY(log->minimumHeight() >= 14 * QFontMetrics(log->font()).lineSpacing());
    fill(1);
    const QImage shown = log->viewport()->grab().toImage();
    // One short line leaves the bottom right corner free of text, so that pixel shows the plain
    // background.
    QCOMPARE(shown.pixelColor(shown.width() - 1, shown.height() - 1),
             QColor(lc::console::colours::LOG_BACKGROUND));
    const QRect line = log->line_rect(0);
    bool text_colour = false;
    for (int x = line.left(); x < line.right() && !text_colour; ++x) {
        // Smoothed glyph edges blend text and background, so a single pixel in the exact text
        // colour is enough and ends the search.
        for (int y = line.top(); y < line.bottom() && !text_colour; ++y)
            text_colour = shown.pixelColor(x, y) == QColor(lc::console::colours::LOG_TEXT);
    }
    QVERIFY(text_colour);
}

void TrafficLogTest::accessibleText_readsTheLinesAsShown()
{
    log->setAccessibleName(QStringLiteral("通讯日志"));
    fill(3);
    // Left unflushed on purpose: the accessible text must hold only the lines already shown,
    // although this one is already part of the log.
    log->append_text(QStringLiteral("[TX] not in view yet\n"));

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(log.get());
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("通讯日志"));
    QVERIFY(iface->state().multiLine && iface->state().readOnly);
    QAccessibleTextInterface *text = iface->textInterface();
    QVERIFY(text);
    const QString shown = QStringLiteral("[RX] line 0\n[RX] line 1\n[RX] line 2\n");
    QCOMPARE(text->characterCount(), shown.size());
    QCOMPARE(text->text(0, text->characterCount()), shown);
    // The end offset is exclusive: 5 is the "l" of the first line and 16 the blank after the
    // second "[RX]", which makes 11 characters with the line feed at 11 counted as one.
    QCOMPARE(text->text(5, 16), QStringLiteral("line 0\n[RX]"));

    // Line by line, as a screen reader walks the log; a character before a line is the line feed.
    const int in_second = 14;
    int start = -1, end = -1;
    // Offset 14 is the "X" of the second line. That line runs from 12 up to but not including 24,
    // its line feed included.
    QCOMPARE(text->textAtOffset(in_second, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("[RX] line 1\n"));
    QCOMPARE(QList<int>({start, end}), QList<int>({12, 24}));
    QCOMPARE(text->textBeforeOffset(in_second, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("[RX] line 0\n"));
    QCOMPARE(text->textAfterOffset(in_second, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("[RX] line 2\n"));
    QCOMPARE(text->textBeforeOffset(12, QAccessible::CharBoundary, &start, &end), QStringLiteral("\n"));
    QCOMPARE(QList<int>({start, end}), QList<int>({11, 12}));
    QCOMPARE(text->textAtOffset(in_second, QAccessible::CharBoundary, &start, &end), QStringLiteral("X"));
    // The offset just past the last character belongs to no line, so the answer is empty rather
    // than the last line.
    QCOMPARE(text->textAtOffset(shown.size(), QAccessible::LineBoundary, &start, &end), QString());

    log->flush_pending();
    QCOMPARE(text->text(0, text->characterCount()), shown + QStringLiteral("[TX] not in view yet\n"));
}

void TrafficLogTest::accessibleCaret_followsTheEndUntilTheOperatorMoves()
{
    fill(3);
    QAccessibleTextInterface *text = accessible_text();
    // The caret rests after the last line feed, at offset 36 for three lines of 12.
    QCOMPARE(text->cursorPosition(), text->characterCount());

    AccessibilityRecorder recorder(log.get());
    log->setFocus();
    QTest::keyClick(log.get(), Qt::Key_Up); // from the end onto the line above the newest
    QCOMPARE(text->cursorPosition(), 12);
    QTest::keyClick(log.get(), Qt::Key_Down);
    QCOMPARE(text->cursorPosition(), 24);
    // Each key press must be announced exactly once, with the caret at the start of the line it
    // reached.
    QCOMPARE(recorder.carets(), std::vector<int>({12, 24}));

    // Putting the caret at the end returns to the state before the keys, which also means that no
    // line stays selected.
    text->setCursorPosition(text->characterCount());
    QCOMPARE(text->cursorPosition(), text->characterCount());
    QCOMPARE(text->selectionCount(), 0);
    QCOMPARE(log->selected_text(), QString());
}

void TrafficLogTest::accessibleSelection_isTheSelectedLines()
{
    fill(4);
    QAccessibleTextInterface *text = accessible_text();
    QTest::mouseClick(log->viewport(), Qt::LeftButton, {}, point_of(1));
    QTest::mouseClick(log->viewport(), Qt::LeftButton, Qt::ShiftModifier, point_of(2));
    int start = -1, end = -1;
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(text->text(start, end), log->selected_text());

    // Any offsets select the whole lines they touch.
    text->setSelection(0, 3, 14);
    QCOMPARE(log->selected_text(), QStringLiteral("[RX] line 0\n[RX] line 1"));
    text->removeSelection(0);
    QCOMPARE(text->selectionCount(), 0);
    QCOMPARE(log->selected_text(), QString());
}

void TrafficLogTest::accessibleEvents_data()
{
    // Steps: "+text" appends, "|" is a display frame, "e1=text" edits line 1, "clear" clears.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("insertions");
    QTest::newRow("lines of two frames") << QStringList{"+a\n", "+b\n", "|", "+c\n", "|"} << 2;
    QTest::newRow("no frame, nothing told") << QStringList{"+a\n", "+b\n"} << 0;
    // The one insertion comes from the first frame; the second has nothing new to tell.
    QTest::newRow("empty frame, nothing told") << QStringList{"+a\n", "|", "|"} << 1;
    QTest::newRow("line continued in the next frame")
        << QStringList{"+[RX] LA01", "|", "+00B0080\n[TX] SLA#\n", "|"} << 2;
    // The two appends make the two insertions. The edit has to be told as well, or the copy would
    // go wrong, but not as an insertion.
    QTest::newRow("edited line") << QStringList{"+one\ntwo\nthree\n", "|", "e1=TWO!", "+four\n", "|"} << 2;
    QTest::newRow("cleared, then new lines")
        << QStringList{"+one\ntwo\n", "|", "clear", "+three\n", "|"} << 2;
}

// A screen reader keeps its own copy of the text and follows the changes it is told: the copy
// must end as the log reads, and new lines come as one insertion per display frame.
void TrafficLogTest::accessibleEvents()
{
    QFETCH(QStringList, steps);
    QFETCH(int, insertions);
    QAccessibleTextInterface *text = accessible_text();
    AccessibilityRecorder recorder(log.get());
    // Taken before any step, as the starting text to which the recorded changes are applied.
    const QString before = text->text(0, text->characterCount());
    for (const QString &step : steps) {
        if (step.startsWith(QLatin1Char('+'))) {
            log->append_text(step.mid(1));
        } else if (step == QLatin1String("|")) {
            // Stands in for the display frame without moving the clock.
            log->flush_pending();
        } else if (step == QLatin1String("clear")) {
            log->clear_all();
        } else {
            // For "e1=TWO!" the "=" is at 2, so mid(1, 1) gives line "1"; the section below takes
            // everything after that first "=".
            const int line = step.mid(1, step.indexOf(QLatin1Char('=')) - 1).toInt();
            log->edit_line(line);
            auto *editor = log->findChild<QLineEdit *>();
            editor->setText(step.section(QLatin1Char('='), 1));
            QTest::keyClick(editor, Qt::Key_Return);
            // The editor has to be gone before the next step, because an open one holds back new
            // lines.
            QTRY_VERIFY(!log->findChild<QLineEdit *>());
        }
    }
    const std::optional<QString> copy = recorder.followed_from(before);
    QVERIFY(copy);
    QCOMPARE(*copy, text->text(0, text->characterCount()));
    // Counts insertions apart from the text comparison, since a copy told one line at a time would
    // also end up right.
    QCOMPARE(recorder.count(QAccessible::TextInserted), insertions);
}

void TrafficLogTest::accessibleGeometry_findsTheCharacterOnScreen()
{
    fill(3);
    QAccessibleTextInterface *text = accessible_text();
    const int offset = 12 + 7; // "i" of "line" in the second line
    // The rectangle is in screen coordinates, as Qt's accessibility interface defines it, hence
    // the mapFromGlobal calls before it is compared with the viewport.
    const QRect rect = text->characterRect(offset);
    QVERIFY(!rect.isEmpty());
    QVERIFY(log->viewport()->rect().contains(log->viewport()->mapFromGlobal(rect.center())));
    // The way back from the centre of the rectangle must give the same offset, so both directions
    // use one layout.
    QCOMPARE(text->offsetAtPoint(rect.center()), offset);
    QCOMPARE(log->line_at(log->viewport()->mapFromGlobal(rect.center())), 1);
}

// Supplies main with a QApplication. The moc file is included below because the class with
// Q_OBJECT is defined in a source file rather than a header.
QTEST_MAIN(TrafficLogTest)
#include "traffic_log_test.moc"
