#pragma once

#include <stdexcept>

namespace lc::notices {

// The few client failures that are the caller's fault or a broken answer shape (a base URL without
// a scheme, an answer that is not an object, a notice id that is no integer) are raised instead of
// being turned into a failure object, so the caller can tell them from a service that is down.
class BridgeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace lc::notices
