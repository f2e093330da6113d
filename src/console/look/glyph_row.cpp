/*
 * Looks up glyph numbers and advances for one font at construction and draws lines from them
 * afterwards. The constructor fills both tables or leaves them all zero, and zero is what sends
 * covers to false and draw to an ordinary layout.
 */
#include "console/look/glyph_row.h"

#include <QGlyphRun>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>

namespace lc::console {

GlyphRow::GlyphRow(const QFont &font) : _font(font), _face(QRawFont::fromFont(font))
{
    if (!_face.isValid())
        return;
    QString printable;
    for (char16_t c = FIRST; c <= LAST; ++c)
        printable += QChar(c);
    const QList<quint32> glyphs = _face.glyphIndexesForString(printable);
    if (glyphs.size() != printable.size())
        return;
    const QList<QPointF> advances = _face.advancesForGlyphIndexes(glyphs);
    // Only a fixed-pitch face: a proportional one kerns and joins letters, which only a layout does.
    for (const QPointF &advance : advances) {
        if (advance.x() != advances.front().x())
            return;
    }
    // Filled only after every check has passed. The index is the code less FIRST, so 'A' (0x41)
    // sits at 0x41 - 0x20 = 33.
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        _glyphs[i] = glyphs[i];
        _advances[i] = advances[i].x();
    }
}

bool GlyphRow::covers(QStringView text) const
{
    // An empty text counts as covered; draw then paints nothing.
    return std::all_of(text.begin(), text.end(), [this](QChar c) {
        return c.unicode() >= FIRST && c.unicode() <= LAST && _glyphs[c.unicode() - FIRST] != 0;
    });
}

void GlyphRow::draw(QPainter &painter, const QPointF &origin, QStringView text) const
{
    QVarLengthArray<quint32, 256> glyphs;
    QVarLengthArray<QPointF, 256> positions;
    qreal x = 0;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        const quint32 glyph = code >= FIRST && code <= LAST ? _glyphs[code - FIRST] : 0;
        // One such character sends the whole line to drawText, and the glyphs gathered so far are
        // dropped.
        if (glyph == 0) { // not this face's, or no face at all: laid out as usual
            const QFont used = painter.font();
            painter.setFont(_font);
            painter.drawText(origin, text.toString());
            painter.setFont(used);
            return;
        }
        glyphs.append(glyph);
        positions.append(QPointF(x, 0));
        x += _advances[code - FIRST];
    }
    if (glyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(_face);
    // The run refers to these arrays without copying them, so they must live until drawGlyphRun
    // returns.
    run.setRawData(glyphs.constData(), positions.constData(), int(glyphs.size()));
    painter.drawGlyphRun(origin, run);
}

} // namespace lc::console
