#pragma once

namespace lc::cli {

// What the program's status tells a script.
enum class ExitStatus {
    Ok = 0,
    Failure = 1,    // anything else, such as a file that cannot be written
    Usage = 2,      // also a value out of range or a refused parameter file: nothing was sent
    NoAnswer = 3,   // a frame went unanswered within the time-out
    ErrorReply = 4, // the controller refused a frame
    PortFailed = 5, // the port could not be opened, or went away
    Mismatch = 6,   // apply --verify read back other values than the file's
};

} // namespace lc::cli
