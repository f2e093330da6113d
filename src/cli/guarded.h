#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace lc::cli {

// Reports the exception being handled on standard error and ends the event loop with status 1.
// Call only inside a catch block.
void report_failure_and_quit() noexcept;

// Wraps a handler for connect() or a timer: an exception never unwinds through Qt's signal code,
// which is built without exception support; it ends the program with a report instead.
template <typename Handler> auto guarded(Handler handler)
{
    return [handler = std::move(handler)](auto &&...args) -> void {
        try {
            if constexpr (std::is_invocable_v<Handler &, decltype(args)...>)
                std::invoke(handler, std::forward<decltype(args)>(args)...);
            else
                std::invoke(handler);
        } catch (...) {
            report_failure_and_quit();
        }
    };
}

} // namespace lc::cli
