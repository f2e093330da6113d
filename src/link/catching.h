#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace lc::link {

// Wraps a handler for connect() or a timer so that no exception unwinds through Qt's signal code,
// which is built without exception support: the handler may take the signal's arguments or none,
// and a failure ends it where it happened and goes to `on_failure`, called inside the catch block.
template <typename Handler, typename OnFailure> auto catching(Handler handler, OnFailure on_failure)
{
    return [handler = std::move(handler), on_failure](auto &&...args) -> void {
        try {
            if constexpr (std::is_invocable_v<Handler &, decltype(args)...>)
                std::invoke(handler, std::forward<decltype(args)>(args)...);
            else
                std::invoke(handler);
        } catch (...) {
            on_failure();
        }
    };
}

} // namespace lc::link
