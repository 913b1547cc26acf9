/*
 * Compiles glob patterns into a list of tokens and matches texts against it. Pattern and text both
 * go through decode() first, so they are compared as code points. When case is ignored, compile()
 * folds the literals once and the Matcher folds only the text. The Matcher tries token `t` at text
 * position `s` recursively and remembers each outcome, which bounds the backtracking that stars
 * cause.
 */
#include "tern/core/acl/glob.hpp"

#include <glib.h>

#include <cstdint>

namespace tern::acl {
namespace {

// Bytes that do not form UTF-8 map to a private range of their own, so that they still compare
// equal only to themselves.
std::u32string decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The top bits of the lead byte give the length: 0xC3 starts with 110, so it opens two bytes.
    // 0 marks a byte that cannot start a character, such as 0x80.
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    char32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    bool valid = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      // Each following byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, the letter é.
      code = (code << 6) | (next & 0x3F);
    }
    if (valid && length > 1) {
      constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
      // Refuses overlong forms, surrogates and values past Unicode. Without the minimum, C0 AF
      // would decode to 0x2F and become a second spelling of `/`.
      if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        valid = false;
      }
    }
    if (!valid) {
      // 0x110000 is one past the last code point, so a stray 0xFF becomes 0x1100FF. Only this one
      // byte is consumed, and decoding resumes at the next.
      out.push_back(0x110000 + lead);
      ++i;
      continue;
    }
    out.push_back(code);
    i += length;
  }
  return out;
}

char32_t fold(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  // Values that decode() gives to stray bytes are not characters and have no case, so they skip
  // GLib.
  if (c > 0x10FFFF) return c;
  return static_cast<char32_t>(g_unichar_tolower(static_cast<gunichar>(c)));
}

char32_t unfold(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  if (c > 0x10FFFF) return c;
  return static_cast<char32_t>(g_unichar_toupper(static_cast<gunichar>(c)));
}

bool in_class(const Glob::Token& token, char32_t c, bool case_sensitive) {
  auto hit = [&](char32_t x) {
    for (const auto& [low, high] : token.ranges) {
      if (x >= low && x <= high) return true;
    }
    return false;
  };
  bool found = hit(c);
  // Ranges keep the case they were written in, unlike literals, so both cases of the character are
  // tried: `Y` against `[x-z]` fails as itself and hits as `y`.
  if (!found && !case_sensitive) found = hit(fold(c)) || hit(unfold(c));
  // Negation comes after the case trials, so with case ignored `[!a]` refuses `A` too.
  return found != token.negated;
}

class Matcher {
 public:
  Matcher(const std::vector<Glob::Token>& tokens, const std::u32string& text, bool case_sensitive,
          bool literal_separator)
      : tokens_(tokens),
        text_(text),
        case_sensitive_(case_sensitive),
        separator_(literal_separator),
        memo_((tokens.size() + 1) * (text.size() + 1), kUnknown) {}

  bool run() { return match(0, 0); }

 private:
  static constexpr std::uint8_t kUnknown = 0, kNo = 1, kYes = 2;

  bool crossable(char32_t c) const { return !separator_ || c != U'/'; }

  bool match(std::size_t t, std::size_t s) {
    // compute() calls match() only with `t + 1`, so a slot is never asked for while it is being
    // worked out. memo_ never grows, so the reference holds through the recursion.
    std::uint8_t& slot = memo_[t * (text_.size() + 1) + s];
    if (slot == kUnknown) slot = compute(t, s) ? kYes : kNo;
    return slot == kYes;
  }

  bool compute(std::size_t t, std::size_t s) {
    if (t == tokens_.size()) return s == text_.size();
    const Glob::Token& token = tokens_[t];
    switch (token.kind) {
      case Glob::Token::Kind::Literal: {
        // `s` never exceeds the text's length, so the subtraction cannot wrap.
        if (text_.size() - s < token.literal.size()) return false;
        for (std::size_t k = 0; k < token.literal.size(); ++k) {
          const char32_t c = case_sensitive_ ? text_[s + k] : fold(text_[s + k]);
          if (c != token.literal[k]) return false;
        }
        return match(t + 1, s + token.literal.size());
      }
      case Glob::Token::Kind::AnyChar:
        return s < text_.size() && crossable(text_[s]) && match(t + 1, s + 1);
      case Glob::Token::Kind::Class:
        return s < text_.size() && crossable(text_[s]) && in_class(token, text_[s], case_sensitive_) &&
               match(t + 1, s + 1);
      case Glob::Token::Kind::Star:
        // Tries the shortest stretch first, the empty one included. The end is tested before
        // text_[end] is read, and a `/` that may not be crossed stops the star in front of it.
        for (std::size_t end = s;; ++end) {
          if (match(t + 1, end)) return true;
          if (end == text_.size() || !crossable(text_[end])) return false;
        }
      case Glob::Token::Kind::AnyDirs:
        // Nothing, or whole components each followed by a separator.
        if (match(t + 1, s)) return true;
        for (std::size_t end = s; end < text_.size(); ++end) {
          if (text_[end] == U'/' && end > s && match(t + 1, end + 1)) return true;
        }
        return false;
      case Glob::Token::Kind::AnyBelow:
        // At least one character: the folder itself is not below itself.
        return s < text_.size();
    }
    return false;
  }

  // Tokens and text are borrowed and must outlive the matcher.
  const std::vector<Glob::Token>& tokens_;
  const std::u32string& text_;
  bool case_sensitive_;
  bool separator_;
  // One cell per token and position, both ends included: 2 tokens and 3 characters need 3 * 4 =
  // 12.
  std::vector<std::uint8_t> memo_;
};

}  // namespace

std::optional<Glob> Glob::compile(std::string_view pattern, GlobOptions options) {
  Glob glob;
  glob.pattern_ = std::string(pattern);
  glob.options_ = options;
  const std::u32string chars = decode(pattern);
  auto& tokens = glob.tokens_;

  // Neighbouring plain characters share one Literal token; the first one after a wildcard opens a
  // new token.
  auto add_literal = [&](char32_t c) {
    if (!options.case_sensitive) c = fold(c);
    if (tokens.empty() || tokens.back().kind != Token::Kind::Literal) tokens.push_back(Token{});
    tokens.back().literal.push_back(c);
  };

  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (c == U'\\') {
      // A backslash at the very end has nothing to escape and stands for itself.
      add_literal(i + 1 < chars.size() ? chars[++i] : U'\\');
    } else if (c == U'?') {
      tokens.push_back(Token{Token::Kind::AnyChar, {}, {}, false});
    } else if (c == U'*') {
      const bool doubled = i + 1 < chars.size() && chars[i + 1] == U'*';
      const bool starts_component = i == 0 || chars[i - 1] == U'/';
      const std::size_t after = i + 2;
      // Two stars span components only when they form a whole component; those in `/d/a**` fall
      // through and act as a single star.
      if (doubled && options.literal_separator && starts_component && (after == chars.size() || chars[after] == U'/')) {
        if (after == chars.size()) {
          tokens.push_back(Token{Token::Kind::AnyBelow, {}, {}, false});
          i = after - 1;
        } else {
          tokens.push_back(Token{Token::Kind::AnyDirs, {}, {}, false});
          i = after;  // the separator belongs to the token
        }
        continue;
      }
      while (i + 1 < chars.size() && chars[i + 1] == U'*') ++i;
      if (tokens.empty() || tokens.back().kind != Token::Kind::Star) {
        tokens.push_back(Token{Token::Kind::Star, {}, {}, false});
      }
    } else if (c == U'[') {
      Token token{Token::Kind::Class, {}, {}, false};
      std::size_t j = i + 1;
      if (j < chars.size() && (chars[j] == U'!' || chars[j] == U'^')) {
        token.negated = true;
        ++j;
      }
      auto read_char = [&](std::size_t& at) {
        if (chars[at] == U'\\' && at + 1 < chars.size()) ++at;
        return chars[at++];
      };
      bool first = true;
      bool closed = false;
      while (j < chars.size()) {
        // A `]` right after the opening is a member, not the end, so `[]]` matches `]`.
        if (chars[j] == U']' && !first) {
          closed = true;
          break;
        }
        first = false;
        const char32_t low = read_char(j);
        char32_t high = low;
        // A `-` just before the closing bracket is a plain member, as in `[a-]`.
        if (j + 1 < chars.size() && chars[j] == U'-' && chars[j + 1] != U']') {
          ++j;
          high = read_char(j);
        }
        if (high < low) return std::nullopt;
        token.ranges.emplace_back(low, high);
      }
      if (!closed) return std::nullopt;
      tokens.push_back(std::move(token));
      // `i` stops on the `]`, and the loop's own step moves past it.
      i = j;
    } else {
      add_literal(c);
    }
  }
  return glob;
}

bool Glob::matches(std::string_view text) const {
  const std::u32string chars = decode(text);
  return Matcher(tokens_, chars, options_.case_sensitive, options_.literal_separator).run();
}

std::string Glob::escape(std::string_view literal) {
  std::string escaped;
  escaped.reserve(literal.size());
  for (char c : literal) {
    // Comparing bytes is enough, since no byte of a multi-byte UTF-8 character equals one of
    // these. Braces mean nothing to compile(), which reads an escaped one as the brace itself.
    if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\' || c == '{' || c == '}') {
      escaped += '\\';
    }
    escaped += c;
  }
  return escaped;
}

}  // namespace tern::acl
