#pragma once

#include "link/reply.h"

namespace lc::link {

class ControllerState;
struct FunctionRow;

// Routes each reply by its function code alone, whatever command caused it, into the controller
// state; so a value read back after a typed frame fills the controls like any other. Nothing is
// ever sent because of a reply.
class ReplyDispatcher
{
public:
    explicit ReplyDispatcher(ControllerState &state);

    void _apply_response(const Reply &reply);

private:
    // A function kept per channel and for the whole controller (the mode).
    void apply_both(const FunctionRow &row, const Reply &reply);

    ControllerState &_state;
};

} // namespace lc::link
