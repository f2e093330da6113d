#pragma once

#include <QFont>
#include <QRawFont>
#include <QStringView>

#include <array>

class QPainter;
class QPointF;

namespace lc::console {

// Draws a line of text in a fixed-pitch font's own face without laying it out again: the glyph and
// advance of each printable ASCII character the face has are looked up once, so a row that changes
// on every paint costs a table look-up per character instead of a text layout. A line with any
// other character, or in a proportional face, is drawn the usual way. Either way it looks the same
// as QPainter::drawText.
class GlyphRow
{
public:
    explicit GlyphRow(const QFont &font);

    // Whether every character of `text` is drawn from the table, without a layout.
    bool covers(QStringView text) const;
    // Draws `text` with the left end of its baseline at `origin`, in the painter's pen.
    void draw(QPainter &painter, const QPointF &origin, QStringView text) const;

private:
    static constexpr char16_t FIRST = 0x20, LAST = 0x7e;

    QFont _font;
    QRawFont _face;
    std::array<quint32, LAST - FIRST + 1> _glyphs{}; // 0 where the face lacks the character
    std::array<qreal, LAST - FIRST + 1> _advances{};
};

} // namespace lc::console
