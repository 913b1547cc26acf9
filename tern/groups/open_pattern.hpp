#pragma once

#include <glib.h>

#include <memory>
#include <string>
#include <string_view>

#include "tern/core/json.hpp"
#include "tern/core/result.hpp"

namespace tern::groups {

/// The pattern that every address handed to the shell `open` command must match; compiled once
/// from the group's `open` setting. Without a pattern every address is refused.
class OpenPattern {
 public:
  /// The pattern used when the setting is absent or `true`.
  static constexpr std::string_view default_pattern = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

  /// From the `shell` settings entry: null or an object with the optional key `open` (true,
  /// false or a text that must match the whole address).
  static Result<OpenPattern> from_settings(const Json& settings);
  static Result<OpenPattern> compile(std::string pattern);
  static OpenPattern refuse_all() { return OpenPattern(); }

  bool allows(std::string_view address) const;
  const std::string& text() const { return text_; }

 private:
  struct RegexUnref {
    void operator()(GRegex* regex) const { g_regex_unref(regex); }
  };
  OpenPattern() = default;
  /// A pattern that the whole address must match, from the text of the `open` setting.
  static Result<OpenPattern> compile_whole(const std::string& text);
  /// Takes over `regex`, compiled from `pattern`.
  static OpenPattern holding(std::string pattern, GRegex* regex);

  std::string text_;
  std::shared_ptr<GRegex> regex_;
};

}  // namespace tern::groups
