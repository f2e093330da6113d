/*
 * Draws the same text twice into off-screen images, once through GlyphRow or GlyphLabel and once
 * through plain Qt, and demands equal pixels. Each check is a Qt Test pair: the slot ending in
 * _data fills a table of fonts, texts and scales, and its partner runs once for each row. Within a
 * check both pictures come out of one lambda, so background, font, colour and pixel ratio cannot
 * differ, and a mismatch points at the drawing itself.
 */
#include "console/look/glyph_label.h"
#include "console/look/glyph_row.h"
#include "console/look/look.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

using lc::console::GlyphRow;

// A row drawn from looked-up glyphs must be pixel for pixel what the usual text drawing gives, in
// the faces the window uses, at 100 % and 200 % scale, and text the face lacks still draws.
class GlyphRowTest : public QObject
{
    Q_OBJECT

private slots:
    void drawsWhatDrawTextDraws_data();
    void drawsWhatDrawTextDraws();
    void labelLooksLikeAQLabel_data();
    void labelLooksLikeAQLabel();
};

void GlyphRowTest::drawsWhatDrawTextDraws_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("scale");

    QString printable;
    // Both ends count: space to tilde, 95 characters in one row.
    for (char16_t c = 0x20; c <= 0x7e; ++c)
        printable += QChar(c);
    const QString rx = QStringLiteral("12:00:00.123 [RX] LA0100B0080C0255D0010QA0623B1718C1591D1182");
    for (const qreal scale : {1.0, 2.0}) {
        // The suffix keeps the row names apart between the two rounds, as in "log row 100%" and
        // "log row 200%".
        const QByteArray at = scale == 1.0 ? " 100%" : " 200%";
        QTest::newRow("log row" + at) << lc::console::latin_mono_font(9) << rx << scale;
        QTest::newRow("every printable character" + at)
            << lc::console::latin_mono_font(9) << printable << scale;
        QTest::newRow("large read-out" + at)
            << lc::console::mono_font(22, true) << QStringLiteral("1234.5 mA") << scale;
        QTest::newRow("proportional face, drawn as usual" + at)
            << lc::console::ui_font(9) << QStringLiteral("Wi 1.5 fj") << scale;
        QTest::newRow("Chinese, drawn as usual" + at)
            << lc::console::latin_mono_font(9) << QStringLiteral("[INFO] 已连接 COM3") << scale;
        QTest::newRow("replacement character" + at)
            << lc::console::latin_mono_font(9) << QStringLiteral("55D0010\uFFFD") << scale;
    }
}

void GlyphRowTest::drawsWhatDrawTextDraws()
{
    QFETCH(QFont, font);
    QFETCH(QString, text);
    QFETCH(qreal, scale);
    const auto drawn = [&](const std::function<void(QPainter &)> &draw) {
        // The size is logical: at scale 2 the image holds 1400 x 120 pixels. The ratio is set
        // before the painter starts, so the same origin and font size serve both scales.
        QImage image(QSize(700, 60) * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(QColor(0x1e, 0x1e, 0x1e));
        QPainter painter(&image);
        painter.setPen(QColor(0xd4, 0xd4, 0xd4));
        painter.setFont(font);
        draw(painter);
        return image;
    };
    // For drawText the point is the left end of the baseline, not a top corner, and GlyphRow has
    // to read it the same way.
    const QPointF origin(4, 40);
    const QImage expected = drawn([&](QPainter &painter) { painter.drawText(origin, text); });
    const QImage actual = drawn([&](QPainter &painter) { GlyphRow(font).draw(painter, origin, text); });
    // Two blank images would be equal too, so the expected picture is first held against one with
    // nothing drawn.
    QVERIFY(expected != drawn([](QPainter &) {})); // something was drawn at all
    QCOMPARE(actual, expected);
}

void GlyphRowTest::labelLooksLikeAQLabel_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("from_glyphs"); // else painted as a QLabel paints

    for (const qreal scale : {1.0, 2.0}) {
        const QByteArray at = scale == 1.0 ? " 100%" : " 200%";
        QTest::newRow("brightness" + at)
            << lc::console::mono_font(12, true) << "255" << QSize(40, 24) << scale << true;
        QTest::newRow("current" + at)
            << lc::console::mono_font(22, true) << "2063.0 mA" << QSize(260, 41) << scale << true;
        // A height of 19 can leave an odd number of pixels around the text, where centring has to
        // round as QLabel does.
        QTest::newRow("odd height" + at)
            << lc::console::mono_font(10, true) << "1" << QSize(30, 19) << scale << true;
        QTest::newRow("Chinese, painted as usual" + at)
            << lc::console::mono_font(22, true) << QStringLiteral("系数无效") << QSize(260, 41) << scale
            << false;
    }
}

void GlyphRowTest::labelLooksLikeAQLabel()
{
    QFETCH(QFont, font);
    QFETCH(QString, text);
    QFETCH(QSize, size);
    QFETCH(qreal, scale);
    QFETCH(bool, from_glyphs);
    // Equal pixels would not tell which way the text was painted, so the choice is checked on its
    // own.
    QCOMPARE(GlyphRow(font).covers(text), from_glyphs);
    const auto rendered = [&](QLabel &label) {
        // Without a fixed format QLabel guesses from the text whether it is rich text.
        label.setTextFormat(Qt::PlainText);
        label.setFont(font);
        QPalette palette = label.palette();
        palette.setColor(QPalette::WindowText, QColor(0x1e, 0x90, 0xff));
        label.setPalette(palette);
        label.setFixedSize(size);
        QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::white);
        label.render(&image);
        return image;
    };
    QLabel stock(text);
    // The lambda takes a QLabel reference, so GlyphLabel has to remain a QLabel to be set up by
    // the very same calls.
    lc::console::GlyphLabel drawn(text);
    const QImage expected = rendered(stock);
    QCOMPARE(rendered(drawn), expected);
}

QTEST_MAIN(GlyphRowTest)
#include "glyph_row_test.moc"
