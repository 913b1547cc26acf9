/*
 * Decodes window configuration JSON into a `WindowConfig`, strictly: unknown keys, repeated keys
 * and wrongly typed values are errors. A table pairs each key with a reader made from a member
 * pointer, and the member's type selects the `Decoder` that checks and converts the value. Parsing
 * from text first watches the reader's events for repeats, which a finished JSON object no longer
 * shows, and then takes the same path as an object that was already parsed. Decoders report faults
 * by throwing `ConfigError`, which the public functions return as an error result.
 */
#include "tern/core/window_config.hpp"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

namespace tern {

using nlohmann::json;

namespace {

// Thrown only inside this file, where the nested decoders find a fault; the public functions turn
// it into an error result.
struct ConfigError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Nested decoders pass the outer key along, so a bad `radius` inside `windowEffects` is reported
// under `windowEffects`.
[[noreturn]] void fail_type(std::string_view key, std::string_view expected) {
  throw ConfigError("invalid value for window configuration key `" + std::string(key) + "`: expected " +
                    std::string(expected));
}

// The general template has no definition, so a configuration member of a type without its own
// specialization fails to compile instead of being read loosely.
template <typename T>
struct Decoder;

template <>
struct Decoder<bool> {
  static bool read(const json& v, std::string_view key) {
    if (!v.is_boolean()) fail_type(key, "a boolean");
    return v.get<bool>();
  }
};

template <>
struct Decoder<double> {
  static double read(const json& v, std::string_view key) {
    // Integers count as numbers too, so `800` is read as 800.0, while the text `"800"` is refused.
    if (!v.is_number()) fail_type(key, "a number");
    return v.get<double>();
  }
};

template <>
struct Decoder<std::string> {
  static std::string read(const json& v, std::string_view key) {
    if (!v.is_string()) fail_type(key, "a string");
    return v.get<std::string>();
  }
};

template <typename T>
struct Decoder<std::optional<T>> {
  // An explicit null reads as absent, the way an omitted key does.
  static std::optional<T> read(const json& v, std::string_view key) {
    if (v.is_null()) return std::nullopt;
    return Decoder<T>::read(v, key);
  }
};

template <typename E, std::size_t N>
E read_choice(const json& v, std::string_view key, const std::array<std::pair<std::string_view, E>, N>& names,
              std::string_view expected) {
  // A value that is no string and a string that matches no name end in the same error. Names match
  // exactly, including case: `Dark` is no theme, and `visible` is no title bar style.
  if (v.is_string()) {
    const auto& text = v.get_ref<const std::string&>();
    for (const auto& [name, value] : names)
      if (name == text) return value;
  }
  fail_type(key, expected);
}

template <>
struct Decoder<Theme> {
  static Theme read(const json& v, std::string_view key) {
    static constexpr std::array names{std::pair{std::string_view("light"), Theme::light},
                                      std::pair{std::string_view("dark"), Theme::dark}};
    return read_choice(v, key, names, "\"light\" or \"dark\"");
  }
};

template <>
struct Decoder<TitleBarStyle> {
  static TitleBarStyle read(const json& v, std::string_view key) {
    static constexpr std::array names{std::pair{std::string_view("Visible"), TitleBarStyle::visible},
                                      std::pair{std::string_view("Transparent"), TitleBarStyle::transparent},
                                      std::pair{std::string_view("Overlay"), TitleBarStyle::overlay}};
    return read_choice(v, key, names, "\"Visible\", \"Transparent\" or \"Overlay\"");
  }
};

template <>
struct Decoder<BackgroundThrottling> {
  static BackgroundThrottling read(const json& v, std::string_view key) {
    static constexpr std::array names{std::pair{std::string_view("disabled"), BackgroundThrottling::disabled},
                                      std::pair{std::string_view("suspend"), BackgroundThrottling::suspend},
                                      std::pair{std::string_view("throttle"), BackgroundThrottling::throttle}};
    return read_choice(v, key, names, "\"disabled\", \"suspend\" or \"throttle\"");
  }
};

template <>
struct Decoder<ScrollBarStyle> {
  static ScrollBarStyle read(const json& v, std::string_view key) {
    // In JSON the choice is spelled `default`, a reserved word in C++, so the enumerator has
    // another name.
    static constexpr std::array names{std::pair{std::string_view("default"), ScrollBarStyle::standard},
                                      std::pair{std::string_view("fluentOverlay"), ScrollBarStyle::fluent_overlay}};
    return read_choice(v, key, names, "\"default\" or \"fluentOverlay\"");
  }
};

// Nested records are read as strictly as the window record itself.
void require_known_keys(const json& v, std::string_view key, std::initializer_list<std::string_view> known) {
  for (const auto& [name, value] : v.items()) {
    if (std::find(known.begin(), known.end(), name) == known.end())
      throw ConfigError("unknown key `" + name + "` in window configuration key `" + std::string(key) + "`");
  }
}

double required_number(const json& v, std::string_view key, const char* member) {
  // A member set to null counts as present here and is then refused by the number decoder, so null
  // cannot stand for an omitted coordinate.
  if (!v.contains(member)) fail_type(key, std::string("an object with `") + member + "`");
  return Decoder<double>::read(v.at(member), key);
}

template <>
struct Decoder<LogicalPosition> {
  static LogicalPosition read(const json& v, std::string_view key) {
    if (!v.is_object()) fail_type(key, "an object with `x` and `y`");
    require_known_keys(v, key, {"x", "y"});
    // Braced initializers are evaluated from left to right, so `x` is reported first when both
    // members are missing.
    return {required_number(v, key, "x"), required_number(v, key, "y")};
  }
};

template <>
struct Decoder<LogicalSize> {
  static LogicalSize read(const json& v, std::string_view key) {
    if (!v.is_object()) fail_type(key, "an object with `width` and `height`");
    require_known_keys(v, key, {"width", "height"});
    return {required_number(v, key, "width"), required_number(v, key, "height")};
  }
};

template <>
struct Decoder<PreventOverflow> {
  static PreventOverflow read(const json& v, std::string_view key) {
    // `false` is a value of its own here, distinct from an omitted key. An object is read as a
    // size, so it needs both `width` and `height`.
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_object()) return Decoder<LogicalSize>::read(v, key);
    fail_type(key, "a boolean or a margin object");
  }
};

// Reads the first two characters without a length check, so the caller must pass at least two.
// `fF` gives 15 * 16 + 15 = 255.
std::optional<std::uint8_t> hex_byte(std::string_view two) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // No hex digit is negative, so -1 can mark a bad character.
    return -1;
  };
  const int hi = digit(two[0]), lo = digit(two[1]);
  if (hi < 0 || lo < 0) return std::nullopt;
  return static_cast<std::uint8_t>(hi * 16 + lo);
}

// An integer 0 to 255, whether the JSON value holds it signed or unsigned.
std::optional<std::uint8_t> byte_value(const json& v) {
  // A number written with a fraction is refused even when it is whole, so `255.0` is no channel
  // value.
  if (!v.is_number_integer()) return std::nullopt;
  // An unsigned value too large for the signed type wraps to a negative one, 18446744073709551615
  // to -1 for example, and the range check below refuses it.
  const auto n = v.get<std::int64_t>();
  if (n < 0 || n > 255) return std::nullopt;
  return static_cast<std::uint8_t>(n);
}

template <>
struct Decoder<Color> {
  // "#RRGGBB", "#RRGGBBAA", or an array of three or four channel values.
  static Color read(const json& v, std::string_view key) {
    constexpr std::string_view expected = "a colour: \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a?]";
    // Alpha starts at 255, fully opaque, and keeps that value when only three channels are given.
    std::array<std::uint8_t, 4> channels{0, 0, 0, 255};
    if (v.is_string()) {
      const std::string_view text = v.get_ref<const std::string&>();
      // These lengths are the hash sign plus six or eight digits. They guarantee that each pair
      // taken below is complete, as `hex_byte` requires.
      if (text.size() != 7 && text.size() != 9) fail_type(key, expected);
      if (text.front() != '#') fail_type(key, expected);
      // For 7 characters `i` runs from 0 to 2 and reads the pairs at 1, 3 and 5; for 9 characters
      // a fourth pair at 7 replaces the alpha.
      for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const auto byte = hex_byte(text.substr(1 + i * 2, 2));
        if (!byte) fail_type(key, expected);
        channels[i] = *byte;
      }
    } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
      for (std::size_t i = 0; i < v.size(); ++i) {
        const auto byte = byte_value(v[i]);
        if (!byte) fail_type(key, expected);
        channels[i] = *byte;
      }
    } else {
      fail_type(key, expected);
    }
    return {channels[0], channels[1], channels[2], channels[3]};
  }
};

template <>
struct Decoder<WindowEffects> {
  static WindowEffects read(const json& v, std::string_view key) {
    if (!v.is_object()) fail_type(key, "an object");
    require_known_keys(v, key, {"effects", "state", "radius", "color"});
    // Members left out of the JSON keep the defaults of this record.
    WindowEffects effects;
    if (v.contains("effects")) {
      const auto& list = v.at("effects");
      // Unlike the three members below, `effects` may be omitted but not null, since null is no
      // array.
      if (!list.is_array()) fail_type(key, "`effects` as a list of strings");
      for (const auto& item : list) effects.effects.push_back(Decoder<std::string>::read(item, key));
    }
    if (v.contains("state")) effects.state = Decoder<std::optional<std::string>>::read(v.at("state"), key);
    if (v.contains("radius")) effects.radius = Decoder<std::optional<double>>::read(v.at("radius"), key);
    if (v.contains("color")) effects.color = Decoder<std::optional<Color>>::read(v.at("color"), key);
    return effects;
  }
};

template <>
struct Decoder<std::array<std::uint8_t, 16>> {
  static std::array<std::uint8_t, 16> read(const json& v, std::string_view key) {
    constexpr std::string_view expected = "a list of 16 bytes";
    // The exact length is checked first, so the loop can index all 16 elements. Each one must then
    // be an integer from 0 to 255.
    if (!v.is_array() || v.size() != 16) fail_type(key, expected);
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < 16; ++i) {
      const auto byte = byte_value(v[i]);
      if (!byte) fail_type(key, expected);
      bytes[i] = *byte;
    }
    return bytes;
  }
};

using Reader = void (*)(WindowConfig&, const json&, std::string_view);

// Each member pointer yields a separate function of the common `Reader` type, so one table can
// hold readers for members of different types. The decoder follows from the declared member type:
// changing a member from `T` to an optional `T` also makes null acceptable in the JSON.
template <auto Member>
void read_member(WindowConfig& config, const json& value, std::string_view key) {
  using T = std::remove_cvref_t<decltype(config.*Member)>;
  config.*Member = Decoder<T>::read(value, key);
}

// One row of the key table. `key` is the main spelling and the one listed to callers; the last two
// members control which other spellings are accepted. The views do not own their text, so rows
// must be built from literals or other storage that lasts as long as the table.
struct Field {
  std::string_view key;
  Reader read;
  bool kebab_alias = true;
  std::string_view extra_alias = {};
};

// A row's position identifies its field for duplicate checks and sets the order of
// `window_config_keys`. A new `WindowConfig` member cannot be set from JSON until it has a row
// here. Spellings must not overlap between rows, because the lookup takes the first match.
// `windowClassname` has its alias turned off, so `window-classname` is an unknown key.
const std::array fields{
    Field{"label", &read_member<&WindowConfig::label>},
    Field{"create", &read_member<&WindowConfig::create>},
    Field{"url", &read_member<&WindowConfig::url>},
    Field{"userAgent", &read_member<&WindowConfig::user_agent>},
    Field{"dragDropEnabled", &read_member<&WindowConfig::drag_drop_enabled>},
    Field{"center", &read_member<&WindowConfig::center>},
    Field{"x", &read_member<&WindowConfig::x>},
    Field{"y", &read_member<&WindowConfig::y>},
    Field{"width", &read_member<&WindowConfig::width>},
    Field{"height", &read_member<&WindowConfig::height>},
    Field{"minWidth", &read_member<&WindowConfig::min_width>},
    Field{"minHeight", &read_member<&WindowConfig::min_height>},
    Field{"maxWidth", &read_member<&WindowConfig::max_width>},
    Field{"maxHeight", &read_member<&WindowConfig::max_height>},
    Field{"preventOverflow", &read_member<&WindowConfig::prevent_overflow>},
    Field{"resizable", &read_member<&WindowConfig::resizable>},
    Field{"maximizable", &read_member<&WindowConfig::maximizable>},
    Field{"minimizable", &read_member<&WindowConfig::minimizable>},
    Field{"closable", &read_member<&WindowConfig::closable>},
    Field{"title", &read_member<&WindowConfig::title>},
    Field{"fullscreen", &read_member<&WindowConfig::fullscreen>},
    Field{"focus", &read_member<&WindowConfig::focus>},
    Field{"focusable", &read_member<&WindowConfig::focusable>},
    Field{"transparent", &read_member<&WindowConfig::transparent>},
    Field{"maximized", &read_member<&WindowConfig::maximized>},
    Field{"visible", &read_member<&WindowConfig::visible>},
    Field{"decorations", &read_member<&WindowConfig::decorations>},
    Field{"alwaysOnBottom", &read_member<&WindowConfig::always_on_bottom>},
    Field{"alwaysOnTop", &read_member<&WindowConfig::always_on_top>},
    Field{"visibleOnAllWorkspaces", &read_member<&WindowConfig::visible_on_all_workspaces>},
    Field{"contentProtected", &read_member<&WindowConfig::content_protected>},
    Field{"skipTaskbar", &read_member<&WindowConfig::skip_taskbar>},
    Field{"windowClassname", &read_member<&WindowConfig::window_classname>, false},
    Field{"theme", &read_member<&WindowConfig::theme>},
    Field{"titleBarStyle", &read_member<&WindowConfig::title_bar_style>},
    Field{"trafficLightPosition", &read_member<&WindowConfig::traffic_light_position>},
    Field{"hiddenTitle", &read_member<&WindowConfig::hidden_title>},
    Field{"acceptFirstMouse", &read_member<&WindowConfig::accept_first_mouse>},
    Field{"tabbingIdentifier", &read_member<&WindowConfig::tabbing_identifier>},
    Field{"additionalBrowserArgs", &read_member<&WindowConfig::additional_browser_args>},
    Field{"shadow", &read_member<&WindowConfig::shadow>},
    Field{"windowEffects", &read_member<&WindowConfig::window_effects>},
    Field{"incognito", &read_member<&WindowConfig::incognito>},
    Field{"parent", &read_member<&WindowConfig::parent>},
    Field{"proxyUrl", &read_member<&WindowConfig::proxy_url>},
    Field{"zoomHotkeysEnabled", &read_member<&WindowConfig::zoom_hotkeys_enabled>},
    Field{"browserExtensionsEnabled", &read_member<&WindowConfig::browser_extensions_enabled>},
    Field{"useHttpsScheme", &read_member<&WindowConfig::use_https_scheme>},
    Field{"devtools", &read_member<&WindowConfig::devtools>},
    Field{"backgroundColor", &read_member<&WindowConfig::background_color>},
    Field{"backgroundThrottling", &read_member<&WindowConfig::background_throttling>},
    Field{"javascriptDisabled", &read_member<&WindowConfig::javascript_disabled>},
    Field{"allowLinkPreview", &read_member<&WindowConfig::allow_link_preview>},
    Field{"disableInputAccessoryView", &read_member<&WindowConfig::disable_input_accessory_view>, true,
          "disable_input_accessory_view"},
    Field{"dataDirectory", &read_member<&WindowConfig::data_directory>},
    Field{"dataStoreIdentifier", &read_member<&WindowConfig::data_store_identifier>},
    Field{"scrollBarStyle", &read_member<&WindowConfig::scroll_bar_style>},
};

// Each capital becomes a dash and its lower case letter: `alwaysOnTop` gives `always-on-top`. A
// name without capitals comes back unchanged.
std::string kebab_case(std::string_view camel) {
  std::string out;
  for (const char c : camel) {
    if (std::isupper(static_cast<unsigned char>(c))) {
      out += '-';
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      out += c;
    }
  }
  return out;
}

// The index into `fields` of the key as given, under any of its accepted spellings.
std::optional<std::size_t> field_index(std::string_view key) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Field& field = fields[i];
    if (key == field.key) return i;
    if (!field.extra_alias.empty() && key == field.extra_alias) return i;
    // The dash test comes before `kebab_case`, so a key without a dash never pays for building the
    // alias of each row. Nothing is lost by it: an alias without a dash equals the main key, which
    // was compared above.
    if (field.kebab_alias && key.find('-') != std::string_view::npos && key == kebab_case(field.key)) return i;
  }
  return std::nullopt;
}

[[noreturn]] void fail_unknown(const std::string& key) {
  throw ConfigError("unknown window configuration key `" + key + "`");
}

[[noreturn]] void fail_duplicate(const std::string& key) {
  throw ConfigError("duplicate window configuration key `" + key + "`");
}

}  // namespace

std::span<const std::string_view> window_config_keys() {
  // Built once, on the first call. The array is static because the returned span only points into
  // it, and the names themselves are views of the table's literals.
  static const auto keys = [] {
    std::array<std::string_view, fields.size()> out{};
    std::transform(fields.begin(), fields.end(), out.begin(), [](const Field& f) { return f.key; });
    return out;
  }();
  return keys;
}

namespace {

WindowConfig read_window_config(const json& object) {
  if (!object.is_object()) throw ConfigError("a window configuration must be a JSON object");
  WindowConfig config;
  // A JSON object holds a name only once, so this catches two spellings of one field, such as
  // `minWidth` beside `min-width`. Exact repeats are gone by now and have to be found while the
  // text is parsed.
  std::array<bool, fields.size()> seen{};
  // The default `nlohmann::json` object iterates in sorted key order, so with several faults the
  // one under the first key in that order is reported, not the first in the text.
  for (const auto& [key, value] : object.items()) {
    const auto index = field_index(key);
    if (!index) fail_unknown(key);
    if (seen[*index]) fail_duplicate(key);
    seen[*index] = true;
    fields[*index].read(config, value, key);
  }
  return config;
}

}  // namespace

Result<WindowConfig> window_config_from_json(const json& object) {
  // Only `ConfigError` becomes a result; an exception of another type, such as a failed
  // allocation, passes on to the caller.
  try {
    return read_window_config(object);
  } catch (const ConfigError& e) {
    return make_error(e.what());
  }
}

Result<WindowConfig> parse_window_config(std::string_view json_text) {
  // One set of seen keys per open object; arrays hold no keys. At the top level keys are
  // compared by the field they name, so `minWidth` and `min-width` count as one key.
  std::vector<std::optional<std::set<std::string>>> open;
  // Holds the first repeat as it was spelled in the text. Parsing goes on after it.
  std::optional<std::string> repeated;
  // The top-level key whose value is being read, to name it when its number does not fit.
  std::string reading;
  const json::parser_callback_t watch = [&](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        open.emplace_back(std::set<std::string>{});
        break;
      case json::parse_event_t::array_start:
        // An array still takes an entry, although it holds no keys, so that each end event pops
        // exactly what its start event pushed.
        open.emplace_back(std::nullopt);
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        open.pop_back();
        break;
      case json::parse_event_t::key: {
        // This precedes the check for an earlier repeat, so the name stays current for a number
        // error further on. Only top-level keys are kept: an oversized `radius` is reported under
        // `windowEffects`. For `[1e400]` the name stays empty, and the reader's own message is
        // used.
        if (open.size() == 1) reading = parsed.get_ref<const std::string&>();
        if (repeated || open.empty() || !open.back()) break;
        const auto& key = parsed.get_ref<const std::string&>();
        std::string identity = key;
        if (open.size() == 1) {
          // With `minWidth` already seen, `min-width` also maps to `minWidth`, the insert fails
          // and `min-width` is recorded as the repeat. An unknown key keeps its own spelling, and
          // so do keys of nested objects, which have no aliases.
          if (const auto index = field_index(key)) identity = std::string(fields[*index].key);
        }
        if (!open.back()->insert(identity).second) repeated = key;
        break;
      }
      case json::parse_event_t::value:
        break;
    }
    // Returning true keeps the value in the result; the callback only observes and filters
    // nothing.
    return true;
  };
  json object;
  try {
    object = json::parse(json_text.begin(), json_text.end(), watch);
  } catch (const json::parse_error& e) {
    return make_error(std::string("invalid window configuration JSON: ") + e.what());
  } catch (const json::out_of_range& e) {
    // The reader refuses a number beyond a double's range, such as 1e400, while it reads it.
    if (reading.empty()) return make_error(std::string("invalid window configuration JSON: ") + e.what());
    return make_error("invalid value for window configuration key `" + reading +
                      "`: expected a number within the range of a double");
  }
  // This comes after the whole text has parsed and before anything is decoded. A syntax error
  // therefore wins over a repeated key, and a repeated key wins over an unknown key or a value of
  // the wrong type.
  if (repeated) return make_error("duplicate window configuration key `" + *repeated + "`");
  return window_config_from_json(object);
}

}  // namespace tern
