#pragma once

#include <QObject>

#include <functional>
#include <map>

class QTimer;

namespace lc::notices {

// One-shot calls on the event loop that can be cancelled by handle. Virtual so that tests can hold
// the calls and fire them at will instead of waiting for real time.
class OneShotTimers
{
public:
    virtual ~OneShotTimers();

    // Returns a handle that is never 0, so 0 can stand for "no timer".
    virtual int start(int ms, std::function<void()> call);
    virtual void cancel(int handle);

private:
    QObject _owner;
    std::map<int, QTimer *> _pending;
    int _last_handle = 0;
};

} // namespace lc::notices
