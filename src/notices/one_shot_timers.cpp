/*
 * Runs each call once from a single-shot QTimer and keeps the pending timers in a map by handle,
 * so a call that has fired or been cancelled is no longer found there.
 */
#include "notices/one_shot_timers.h"

#include <QTimer>

namespace lc::notices {

OneShotTimers::~OneShotTimers() = default;

int OneShotTimers::start(int ms, std::function<void()> call)
{
    const int handle = ++_last_handle;
    auto *timer = new QTimer(&_owner);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, &_owner, [this, handle, timer, call = std::move(call)] {
        // The entry goes before the call runs, so cancelling this handle from within the call does
        // nothing.
        _pending.erase(handle);
        timer->deleteLater();
        call();
    });
    _pending[handle] = timer;
    timer->start(ms);
    return handle;
}

void OneShotTimers::cancel(int handle)
{
    const auto found = _pending.find(handle);
    if (found == _pending.end()) {
        return;
    }
    found->second->stop();
    found->second->deleteLater();
    _pending.erase(found);
}

} // namespace lc::notices
