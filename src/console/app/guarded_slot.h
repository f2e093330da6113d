#pragma once

#include "link/catching.h"

#include <functional>
#include <utility>

namespace lc::console {

// Reports the exception being handled as a handler failure on standard error (an ExitRequest ends
// the event loop with its status instead). Call only inside a catch block.
void report_current_handler_failure() noexcept;

// Wraps a handler for connect(): a failure ends the handler where it happened (what it sent before
// stays sent) and is reported on standard error. The handler may take the signal's arguments or none.
template <typename Handler> auto guarded(Handler handler)
{
    return link::catching(std::move(handler), report_current_handler_failure);
}

template <typename Object, typename Method> auto guarded(Object *object, Method method)
{
    return guarded([object, method] { std::invoke(method, object); });
}

} // namespace lc::console
