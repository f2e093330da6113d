/*
 * Keeps a set of ids in memory and mirrors it to a JSON array on disk: construction loads the
 * file, and each mark rewrites it. A file that cannot be read or parsed starts an empty set, and a
 * failed save is only logged, so the ids in memory still count for this run.
 */
#include "notices/seen_store.h"

#include "common/atomic_file.h"
#include "notices/bridge_error.h"
#include "notices/bridge_log.h"
#include "notices/wire_format.h"

#include <QFile>

#include <iterator>

namespace lc::notices {

SeenStore::SeenStore(QString path, int max_keep) : path(std::move(path)), max_keep(max_keep)
{
    _load();
}

bool SeenStore::is_seen(qint64 id) const
{
    return _ids.contains(id);
}

void SeenStore::mark(qint64 id)
{
    _ids.insert(id);
    _save();
}

// The store only ever writes integers; other elements of a hand-edited file are skipped rather than
// costing the whole history.
void SeenStore::_load()
{
    _ids.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    Json stored;
    try {
        stored = parse_json(file.readAll());
    } catch (const BridgeError &) {
        return;
    }
    if (!stored.is_array()) {
        return;
    }
    for (const Json &element : stored) {
        if (element.is_number_integer()) {
            if (const auto id = json_integer(element)) {
                _ids.insert(*id);
            }
        }
    }
}

void SeenStore::_save() const
{
    auto first_kept = _ids.begin();
    // The set is sorted, so skipping from the front drops the smallest ids: with 503 ids and
    // max_keep 500 the first 3 stay out of the file.
    std::advance(first_kept, std::max<qsizetype>(0, qsizetype(_ids.size()) - max_keep));
    QByteArray text("[");
    for (auto it = first_kept; it != _ids.end(); ++it) {
        if (it != first_kept) {
            text += ", ";
        }
        text += QByteArray::number(*it);
    }
    text += ']';
    if (const auto failure = common::save_atomically(path, text, common::MissingFolders::Create)) {
        qCDebug(lcBridge, "seen store save failed: %s", qUtf8Printable(*failure));
    }
}

} // namespace lc::notices
