#include "console/docs/doc_line_style.h"

namespace lc::console {

namespace {

// Only the very first characters count, so an indented "[" in a body line is no heading.
bool is_subsection_start(const QString &line)
{
    return line.size() >= 2 && line.at(0) == u'[' && line.at(1).isDigit();
}

DocLineStyle style_of_line(const QStringList &lines, qsizetype index)
{
    const QString &line = lines.at(index);
    if (index == 0)
        return DocLineStyle::title;
    if (is_ruler_line(line))
        return DocLineStyle::sec;
    if (is_subsection_start(line))
        return DocLineStyle::sub;
    // A section heading is the line above its ruler; an empty line there gets the same style.
    if (index + 1 < lines.size() && is_ruler_line(lines.at(index + 1)))
        return DocLineStyle::sec;
    return DocLineStyle::none;
}

} // namespace

bool is_ruler_line(const QString &line)
{
    return line.startsWith(u'═');
}

QList<DocLineStyle> doc_line_styles(const QStringList &lines)
{
    QList<DocLineStyle> styles;
    styles.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        styles.append(style_of_line(lines, i));
    return styles;
}

} // namespace lc::console
