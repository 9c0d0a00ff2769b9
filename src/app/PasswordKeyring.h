#pragma once

#include "library/PriceLibrary.h"

#include <string>

// The office library's password in the desktop keyring (Secret Service or KWallet), when the
// user asks for it and the program was built with keyring support. Never a plain file: the
// keyring library's insecure fallback stays off.
namespace app {

bool KeyringBuiltIn();

// The entry of one office library: its user, server, port and database.
std::string KeyringKey(const library::LibraryConfig& config);

// The stored password; false when none is stored or no keyring answers.
bool ReadKeyringPassword(const library::LibraryConfig& config, std::string& password);

// Stores the password; false with `error` when there is no keyring or it refused.
bool WriteKeyringPassword(const library::LibraryConfig& config, const std::string& password, std::string& error);

} // namespace app
