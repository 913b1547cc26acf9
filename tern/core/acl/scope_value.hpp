#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tern::acl {

struct ScopeValue;
using ScopeList = std::vector<ScopeValue>;
// Keys in ascending byte order.
using ScopeMap = std::map<std::string, ScopeValue, std::less<>>;

// A number keeps whether it was written as an integer or as a floating-point value.
struct ScopeNumber {
  enum class Kind : std::uint8_t { Integer = 0, Float = 1 };
  Kind kind = Kind::Integer;
  std::int64_t integer = 0;
  double floating = 0.0;

  static ScopeNumber of_integer(std::int64_t value) { return {Kind::Integer, value, 0.0}; }
  static ScopeNumber of_float(double value) { return {Kind::Float, 0, value}; }
  friend bool operator==(const ScopeNumber&, const ScopeNumber&) = default;
};

// The tagged value that permissions attach to commands. The alternatives stand in the order of
// their kind numbers: null, boolean, number, text, list, map.
struct ScopeValue {
  enum class Kind : std::uint8_t { Null = 0, Bool = 1, Number = 2, Text = 3, List = 4, Map = 5 };

  std::variant<std::monostate, bool, ScopeNumber, std::string, ScopeList, ScopeMap> value;

  ScopeValue() = default;
  ScopeValue(bool b) : value(b) {}
  ScopeValue(ScopeNumber n) : value(n) {}
  ScopeValue(std::string text) : value(std::move(text)) {}
  ScopeValue(const char* text) : value(std::string(text)) {}
  ScopeValue(ScopeList list) : value(std::move(list)) {}
  ScopeValue(ScopeMap map) : value(std::move(map)) {}

  // The shape of every scope value of the built-in catalogue: a map with one text entry.
  static ScopeValue entry(std::string key, std::string text) {
    ScopeMap map;
    map.emplace(std::move(key), ScopeValue(std::move(text)));
    return ScopeValue(std::move(map));
  }

  Kind kind() const { return static_cast<Kind>(value.index()); }
  const std::string* text() const { return std::get_if<std::string>(&value); }
  const ScopeMap* map() const { return std::get_if<ScopeMap>(&value); }
  const ScopeList* list() const { return std::get_if<ScopeList>(&value); }

  // The text under `key` of a map value, or null when there is none.
  const std::string* text_at(std::string_view key) const {
    const ScopeMap* entries = map();
    if (entries == nullptr) return nullptr;
    auto found = entries->find(key);
    return found == entries->end() ? nullptr : found->second.text();
  }

  friend bool operator==(const ScopeValue&, const ScopeValue&) = default;
};

}  // namespace tern::acl
