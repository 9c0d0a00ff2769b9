#pragma once

#include <stdexcept>
#include <string>

namespace grid {

// An operation on the grid that its shape does not allow (an index outside the grid, a fixed count
// too large, a size that does not fit). Raised to the owner; the application's error handler
// shows the message.
class EInvalidGridOperation : public std::runtime_error {
public:
    explicit EInvalidGridOperation(const std::string& message) : std::runtime_error(message) {}
};

} // namespace grid
