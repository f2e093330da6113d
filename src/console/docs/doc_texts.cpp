#include "console/docs/doc_texts.h"

#include <QFile>

// The texts are read while the program's globals are made, perhaps before the resource's own
// registration has run: registering it here first makes the order not matter (a second
// registration of the same data is ignored). At global scope, where Q_INIT_RESOURCE finds the
// registration function.
static QString resource_text(const QString &path)
{
    Q_INIT_RESOURCE(doc_texts);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the built-in text %s is missing", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

namespace lc::console::docs {

const QString HELP_TEXT = resource_text(QStringLiteral(":/docs/help.txt"));
const QString PROTOCOL_TEXT = resource_text(QStringLiteral(":/docs/protocol.txt"));

} // namespace lc::console::docs
