#pragma once

#include <stdexcept>
#include <string>

namespace store {

// An engine or file error that surfaces as an exception: a damaged table, a value that does not
// fit its field, a failed write. The text is meant for the user (Korean) and names the file.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace store
