/*
 * Recognises script files by their ending and computes the hash source that a content security
 * policy lists for them, using GLib for SHA-256 and Base64.
 */
#include "tern/tools/asset_table/csp_hash.hpp"

#include <glib.h>

#include <array>
#include <memory>

#include "tern/core/glib_ptr.hpp"

namespace tern::asset_table {
namespace {

struct ChecksumRelease {
  void operator()(GChecksum* checksum) const noexcept { g_checksum_free(checksum); }
};

// Browsers hash a script after normalising its line ends, so the hash must
// be taken over the same text.
std::string with_lf_line_ends(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Only a CR directly before an LF is dropped: "a\r\nb" becomes "a\nb", while a lone CR stays
    // and "\r\r\n" becomes "\r\n".
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      continue;
    }
    text.push_back(bytes[i]);
  }
  return text;
}

}  // namespace

bool is_script_key(std::string_view key) noexcept {
  // Four characters are enough for the longest ending, `.mjs`; "/UPPER.JS" is cut to "R.JS" and
  // lowered to "r.js".
  std::string lower{key.substr(key.size() > 4 ? key.size() - 4 : 0)};
  for (auto& c : lower) {
    c = g_ascii_tolower(c);
  }
  return std::string_view{lower}.ends_with(".js") || std::string_view{lower}.ends_with(".mjs");
}

std::string script_csp_hash(std::string_view bytes) {
  const auto text = with_lf_line_ends(bytes);
  std::unique_ptr<GChecksum, ChecksumRelease> checksum{g_checksum_new(G_CHECKSUM_SHA256)};
  g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(text.data()), static_cast<gssize>(text.size()));

  std::array<guint8, 32> digest{};
  // GLib reads this as the buffer's capacity and overwrites it with the digest's length.
  gsize digest_size = digest.size();
  g_checksum_get_digest(checksum.get(), digest.data(), &digest_size);

  GCharPtr encoded{g_base64_encode(digest.data(), digest_size)};
  return "'sha256-" + std::string(encoded.get()) + "'";
}

}  // namespace tern::asset_table
