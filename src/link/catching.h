#pragma once

#include <cstdio>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace lc::link {

// What a failure inside a handler does, called inside the catch block: the owner's report (the
// window's handler-failure line, the command-line program's report and exit). The link's parts that
// connect handlers of their own take one from their owner.
using FailureHandler = void (*)() noexcept;

// For an owner that names no handler of its own: the failure as one line on standard error, and the
// event loop goes on. Call only inside a catch block.
inline void report_failure_on_stderr() noexcept
{
    try {
        throw;
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "Failure in a link handler: %s\n", failure.what());
    } catch (...) {
        std::fprintf(stderr, "Failure in a link handler\n");
    }
}

// The object itself, its type spelled with the given ones: a call through it depends on them, so it
// is checked only where its branch is taken. (Clang checks a call that depends on nothing at once,
// in every branch of an `if constexpr`.)
template <typename... Dependent, typename T> T &as_dependent(T &value)
{
    return value;
}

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
                std::invoke(as_dependent<decltype(args)...>(handler));
        } catch (...) {
            on_failure();
        }
    };
}

} // namespace lc::link
