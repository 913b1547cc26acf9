/*
 * Answers a page's request path with an embedded file. The path is first normalised into a table
 * key, the provider decodes the file under that key, and the key's extension selects the content
 * type. An invalid path, an unknown key and a broken stream all end in the same empty answer.
 */
#include "tern/core/assets/asset_serving.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <utility>

#include "tern/core/glib_ptr.hpp"

namespace tern::assets {
namespace {

// Leaves bytes outside A to Z alone, UTF-8 included, whatever the locale.
char ascii_lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) noexcept {
  // The size test keeps the start of the comparison inside the text. Only the text is lowered, so
  // suffixes must be given in lower case.
  return text.size() >= suffix.size() &&
         std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char a, char b) { return a == ascii_lower(b); });
}

}  // namespace

std::optional<std::string> request_key(std::string_view request_path) {
  // Cut before decoding, so that an escaped %3F or %23 stays part of the name. Without either
  // mark, npos keeps the whole path.
  const auto path = request_path.substr(0, request_path.find_first_of("?#"));
  if (path.empty()) {
    return std::string{"/index.html"};
  }

  // Invalid escapes and an escaped NUL make GLib answer null.
  GCharPtr decoded{g_uri_unescape_segment(path.data(), path.data() + path.size(), nullptr)};
  if (!decoded || !g_utf8_validate(decoded.get(), -1, nullptr)) {
    return std::nullopt;
  }

  // Dot segments and doubled slashes are not resolved: /../index.html is looked up literally and
  // misses.
  std::string key{decoded.get()};
  if (key.empty() || key == "/") {
    return std::string{"/index.html"};
  }
  if (key.front() != '/') {
    key.insert(key.begin(), '/');
  }
  return key;
}

std::string_view content_type_for(std::string_view key) noexcept {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> types{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".svg", "image/svg+xml"},
      {".json", "application/json"},
      {".png", "image/png"},
  }};
  // The dot is part of each suffix, so /mod.mjs does not match .js: its last three characters are
  // mjs.
  for (const auto& [extension, type] : types) {
    if (ends_with_ignoring_case(key, extension)) {
      return type;
    }
  }
  return "application/octet-stream";
}

std::optional<ServedAsset> serve(const AssetProvider& provider, std::string_view request_path) {
  auto key = request_key(request_path);
  if (!key) {
    return std::nullopt;
  }
  auto bytes = provider.get(*key);
  if (!bytes) {
    return std::nullopt;
  }
  // Taken while the key is still whole, since the next line moves it out; the view refers to a
  // static literal, not to the key.
  const auto type = content_type_for(*key);
  return ServedAsset{std::move(*key), std::move(*bytes), type};
}

}  // namespace tern::assets
