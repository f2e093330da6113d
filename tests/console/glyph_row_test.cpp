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
};

void GlyphRowTest::drawsWhatDrawTextDraws_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("scale");

    QString printable;
    for (char16_t c = 0x20; c <= 0x7e; ++c)
        printable += QChar(c);
    const QString rx = QStringLiteral("12:00:00.123 [RX] LA0100B0080C0255D0010QA0623B1718C1591D1182");
    for (const qreal scale : {1.0, 2.0}) {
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
        QImage image(QSize(700, 60) * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(QColor(0x1e, 0x1e, 0x1e));
        QPainter painter(&image);
        painter.setPen(QColor(0xd4, 0xd4, 0xd4));
        painter.setFont(font);
        draw(painter);
        return image;
    };
    const QPointF origin(4, 40);
    const QImage expected = drawn([&](QPainter &painter) { painter.drawText(origin, text); });
    const QImage actual = drawn([&](QPainter &painter) { GlyphRow(font).draw(painter, origin, text); });
    QVERIFY(expected != drawn([](QPainter &) {})); // something was drawn at all
    QCOMPARE(actual, expected);
}

QTEST_MAIN(GlyphRowTest)
#include "glyph_row_test.moc"
