#pragma once

#include <stdexcept>
#include <string>

namespace grid {

// An index outside a sparse list, or an object set on an item that does not exist.
class EStringSparseListError : public std::runtime_error {
public:
    explicit EStringSparseListError(const std::string& message) : std::runtime_error(message) {}
};

// "List index out of bounds (<index>)".
std::string ListIndexErrorText(int index);

} // namespace grid
