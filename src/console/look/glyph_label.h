#pragma once

#include "console/look/glyph_row.h"

#include <QLabel>

#include <optional>

namespace lc::console {

// A read-out label whose value changes several times a second: plain ASCII text in a fixed-pitch
// face is drawn from looked-up glyphs (GlyphRow) instead of being laid out on every paint; any
// other text, or a label set up otherwise, paints as a QLabel does. It stays a QLabel in all else:
// text, size, colour and what screen readers read.
class GlyphLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::optional<GlyphRow> _glyphs; // for the label's font, made at its first paint
};

} // namespace lc::console
