#pragma once

#include <QList>
#include <QStringList>

namespace lc::console {

enum class DocLineStyle { none, title, sec, sub };

// The documentation texts carry no markup: a line's style follows from its first characters and
// from the line after it, so the texts stay readable as plain text in the source.
QList<DocLineStyle> doc_line_styles(const QStringList &lines);

bool is_ruler_line(const QString &line);

} // namespace lc::console
