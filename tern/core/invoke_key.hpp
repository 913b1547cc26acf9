#pragma once

#include <string>
#include <string_view>

namespace tern {

/// A fresh invoke key: 16 bytes from the system's random source as 20 characters of Z85.
std::string make_invoke_key();

/// Compares a presented key with the expected one in time that does not depend on where they differ.
bool invoke_key_matches(std::string_view expected, std::string_view presented);

}  // namespace tern
