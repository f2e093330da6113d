#pragma once

#include <functional>
#include <memory>

namespace lc::console {

class Dialogs;
class LightControllerApp;

// What a host may change in the start-up: where boxes go, and a look at the window once it is
// built (before it is shown). The shipped program changes nothing.
struct StartHooks
{
    std::function<std::unique_ptr<Dialogs>()> make_dialogs;
    std::function<void(LightControllerApp &)> window_built;
};

// The whole program: serial module check, window, event loop, crash report. Ends the process with
// the program's exit status and never returns.
[[noreturn]] void run_console(int argc, char **argv, const StartHooks &hooks = {});

} // namespace lc::console
