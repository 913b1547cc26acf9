/*
 * Makes the random invoke key and compares a presented key with it.
 */
#include "tern/core/invoke_key.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tern/core/z85.hpp"

namespace tern {

std::string make_invoke_key() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop
  // continues from what is already filled.
  while (filled < bytes.size()) {
    ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      // Without randomness the bridge cannot be protected; better no program than a guessable key.
      std::fputs("the system's random source failed; cannot make the invoke key\n", stderr);
      std::abort();
    }
    filled += static_cast<std::size_t>(got);
  }
  // Z85 turns each 4 bytes into 5 characters, so 16 bytes fit without padding.
  return *z85_encode(bytes);
}

bool invoke_key_matches(std::string_view expected, std::string_view presented) {
  if (expected.size() != presented.size()) return false;
  unsigned char diff = 0;
  // Differences are gathered with OR instead of returning at the first one; only a length mismatch
  // ends early.
  for (std::size_t i = 0; i < expected.size(); ++i) diff |= static_cast<unsigned char>(expected[i] ^ presented[i]);
  return diff == 0;
}

}  // namespace tern
