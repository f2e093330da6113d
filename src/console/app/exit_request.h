#pragma once

namespace lc::console {

// Thrown anywhere in the window code to end the program with a status; main returns it and no
// crash report is written.
struct ExitRequest
{
    int status = 0;
};

} // namespace lc::console
