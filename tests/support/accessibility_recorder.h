#pragma once

#include <QAccessible>
#include <QObject>

#include <optional>
#include <vector>

// Takes what a platform bridge would pass to assistive technology about one object while it lives:
// the kind of every event, its text changes and caret moves. A bridge of the tests' own, loaded by
// Qt like any bridge, sees every update; no screen reader or accessibility bus is needed.
class AccessibilityRecorder
{
public:
    struct TextChange
    {
        QAccessible::Event type;
        int position;
        QString removed;
        QString inserted;
    };

    explicit AccessibilityRecorder(const QObject *watched);
    ~AccessibilityRecorder();
    AccessibilityRecorder(const AccessibilityRecorder &) = delete;
    AccessibilityRecorder &operator=(const AccessibilityRecorder &) = delete;

    const std::vector<TextChange> &changes() const { return _changes; }
    const std::vector<int> &carets() const { return _carets; }
    // Events of this kind, of any kind the object sent (a name change, a focus, a text change).
    qsizetype count(QAccessible::Event type) const;

    // The text a screen reader's copy holds after following the changes from text; nothing when
    // a change does not fit the copy (it removes or replaces text the copy does not hold there).
    std::optional<QString> followed_from(QString text) const;

    // Called by the tests' bridge.
    static void take(QAccessibleEvent *event);

private:
    static inline AccessibilityRecorder *_current = nullptr;
    const QObject *_watched;
    std::vector<QAccessible::Event> _events;
    std::vector<TextChange> _changes;
    std::vector<int> _carets;
};
