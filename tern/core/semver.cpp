/*
 * Parses, prints and orders semantic versions. Parsing cuts the optional parts off the end, first
 * the build and then the pre-release, and reads what remains as three numbers. The comparison
 * relies on identifiers that parsing has already validated, and splits them again on each call.
 */
#include "tern/core/semver.hpp"

#include <algorithm>
#include <charconv>
#include <tuple>
#include <vector>

namespace tern {

namespace {

bool is_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

std::optional<std::uint64_t> numeric(std::string_view s) {
  // A lone `0` is a number, `01` is not. The digit check also keeps signs and spaces out.
  if (!is_digits(s) || (s.size() > 1 && s.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Digits alone can still exceed 64 bits, as 99999999999999999999 does, and then `from_chars`
  // reports an error.
  if (error != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Gives at least one part and keeps empty ones: `rc..1` becomes `rc`, an empty part and `1`, which
// the validators then refuse. The parts are views into the caller's text and must not outlive it.
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const auto dot = s.find('.', start);
    parts.push_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

bool valid_pre_release(std::string_view s) {
  for (const auto part : split_dots(s)) {
    if (!is_identifier(part)) return false;
    if (is_digits(part) && part.size() > 1 && part.front() == '0') return false;
  }
  return true;
}

bool valid_build(std::string_view s) {
  const auto parts = split_dots(s);
  return std::all_of(parts.begin(), parts.end(), is_identifier);
}

// Numeric identifiers sort below alphanumeric ones and among themselves by value.
std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
  const bool a_num = is_digits(a), b_num = is_digits(b);
  if (a_num && b_num) {
    // Without leading zeros the longer number is the larger: `11` beats `2` by length alone. No
    // conversion takes place, so numbers beyond 64 bits compare correctly too.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  if (a_num != b_num) return a_num ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

std::strong_ordering compare_pre_release(std::string_view a, std::string_view b) {
  // An empty pre-release means a release, which ranks higher: for `rc.1` against none this
  // compares false with true and gives less.
  if (a.empty() || b.empty()) return a.empty() <=> b.empty();
  const auto pa = split_dots(a), pb = split_dots(b);
  for (std::size_t i = 0; i < std::min(pa.size(), pb.size()); ++i) {
    if (const auto c = compare_identifier(pa[i], pb[i]); c != 0) return c;
  }
  // When all shared identifiers are equal the shorter list sorts first, so `alpha` is below
  // `alpha.1`.
  return pa.size() <=> pb.size();
}

}  // namespace

std::optional<SemVer> SemVer::parse(std::string_view text) {
  SemVer v;
  // The build goes first because it may hold a dash: in `1.0.0+5-a` the dash must not start a
  // pre-release.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    v.build = std::string(text.substr(plus + 1));
    if (!valid_build(v.build)) return std::nullopt;
    text = text.substr(0, plus);
  }
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    v.pre_release = std::string(text.substr(dash + 1));
    if (!valid_pre_release(v.pre_release)) return std::nullopt;
    text = text.substr(0, dash);
  }
  const auto core = split_dots(text);
  if (core.size() != 3) return std::nullopt;
  const auto major = numeric(core[0]), minor = numeric(core[1]), patch = numeric(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

std::string SemVer::to_string() const {
  std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) out += "-" + pre_release;
  if (!build.empty()) out += "+" + build;
  return out;
}

std::strong_ordering SemVer::operator<=>(const SemVer& other) const {
  if (const auto c = std::tie(major, minor, patch) <=> std::tie(other.major, other.minor, other.patch); c != 0)
    return c;
  if (const auto c = compare_pre_release(pre_release, other.pre_release); c != 0) return c;
  return build.compare(other.build) <=> 0;
}

}  // namespace tern
