#pragma once

#include "link/catching.h"

#include <utility>

namespace lc::cli {

// Reports the exception being handled on standard error and ends the event loop with status 1.
// Call only inside a catch block.
void report_failure_and_quit() noexcept;

// Wraps a handler for connect() or a timer: a failure ends the program with a report.
template <typename Handler> auto guarded(Handler handler)
{
    return link::catching(std::move(handler), report_failure_and_quit);
}

} // namespace lc::cli
