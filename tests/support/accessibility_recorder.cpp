// The bridge is linked into each test that records, as a static plugin.
#define QT_STATICPLUGIN
#include "accessibility_recorder.h"

#include <QAccessibleBridgePlugin>

#include <algorithm>

namespace {

// Holds no state of its own and passes each event to the static take(), which finds the recorder
// that is current.
class RecordingBridge final : public QAccessibleBridge
{
public:
    void setRootObject(QAccessibleInterface *) override {}
    // Qt passes every update to the loaded bridges, whether or not a platform's own is active.
    void notifyAccessibilityUpdate(QAccessibleEvent *event) override { AccessibilityRecorder::take(event); }
};

} // namespace

class RecordingBridgePlugin : public QAccessibleBridgePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QAccessibleBridgeFactoryInterface_iid FILE "accessibility_recorder.json")

public:
    // Qt keeps the bridges it loads to the end and never deletes them: one for the process.
    QAccessibleBridge *create(const QString &) override
    {
        static RecordingBridge bridge;
        return &bridge;
    }
};

// A static plugin is not found by searching plugin directories, so it has to be registered by its
// class name.
Q_IMPORT_PLUGIN(RecordingBridgePlugin)

AccessibilityRecorder::AccessibilityRecorder(const QObject *watched) : _watched(watched)
{
    // One recorder receives events at a time, and a newer one takes over from the one before.
    _current = this;
}

AccessibilityRecorder::~AccessibilityRecorder()
{
    // The bridge lives on after the recorder, so take() must find null here and not a pointer to a
    // destroyed object.
    _current = nullptr;
}

qsizetype AccessibilityRecorder::count(QAccessible::Event type) const
{
    return std::count(_events.cbegin(), _events.cend(), type);
}

// Replays the recorded changes on a starting text and returns the result, or nothing once a change
// does not fit. Each position refers to the text as the earlier changes left it: from "cat",
// removing "c" at 0 gives "at", and inserting "b" at 0 then gives "bat".
std::optional<QString> AccessibilityRecorder::followed_from(QString text) const
{
    for (const TextChange &change : _changes) {
        // A position equal to the size is valid and means appending. mid() stops at the end of the
        // text, so a removal that runs past it comes out shorter and fails the comparison.
        if (change.position < 0 || change.position > text.size() ||
            text.mid(change.position, change.removed.size()) != change.removed)
            return std::nullopt;
        text.replace(change.position, change.removed.size(), change.inserted);
    }
    return text;
}

void AccessibilityRecorder::take(QAccessibleEvent *event)
{
    AccessibilityRecorder *self = _current;
    if (!self || event->object() != self->_watched)
        return;
    // The type is stored before the switch, so count() also covers events that have no details to
    // keep.
    self->_events.push_back(event->type());
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto *insert = static_cast<QAccessibleTextInsertEvent *>(event);
        // An insertion is stored with an empty removed part and a removal with an empty inserted
        // part, so followed_from() can treat all three kinds as one replacement.
        self->_changes.push_back({event->type(), insert->changePosition(), {}, insert->textInserted()});
        break;
    }
    case QAccessible::TextRemoved: {
        const auto *remove = static_cast<QAccessibleTextRemoveEvent *>(event);
        self->_changes.push_back({event->type(), remove->changePosition(), remove->textRemoved(), {}});
        break;
    }
    case QAccessible::TextUpdated: {
        const auto *update = static_cast<QAccessibleTextUpdateEvent *>(event);
        self->_changes.push_back(
            {event->type(), update->changePosition(), update->textRemoved(), update->textInserted()});
        break;
    }
    case QAccessible::TextCaretMoved:
        // Only caret events of their own add a position here; the cursor position that text events
        // also carry is not recorded.
        self->_carets.push_back(static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition());
        break;
    default:
        break;
    }
}

#include "accessibility_recorder.moc"
