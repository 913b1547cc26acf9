#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tern::acl {

struct GlobOptions {
  bool case_sensitive = true;
  // When set, `*`, `?` and classes stay within one `/`-separated component and a component of
  // `**` spans any number of components.
  bool literal_separator = false;
};

// A compiled glob pattern: `*`, `?`, `[...]` (`[!...]` negated) and `\` to escape the next
// character. Matching works on characters, not bytes; bytes that are not UTF-8 match only
// themselves.
class Glob {
 public:
  // nullopt when the pattern is malformed (an unclosed class).
  static std::optional<Glob> compile(std::string_view pattern, GlobOptions options = {});

  bool matches(std::string_view text) const;
  const std::string& pattern() const { return pattern_; }
  const GlobOptions& options() const { return options_; }

  // The pattern that matches exactly `literal`.
  static std::string escape(std::string_view literal);

  struct Token;

 private:
  Glob() = default;

  std::string pattern_;
  GlobOptions options_;
  std::vector<Token> tokens_;
};

struct Glob::Token {
  enum class Kind { Literal, AnyChar, Star, Class, AnyDirs, AnyBelow };
  Kind kind = Kind::Literal;
  std::u32string literal;                             // Literal: the characters, folded when case is ignored
  std::vector<std::pair<char32_t, char32_t>> ranges;  // Class
  bool negated = false;                               // Class
};

}  // namespace tern::acl
