/*
 * Exercises the two readers of a window configuration, one taking JSON text and one taking a
 * parsed value, and checks defaults, accepted spellings, types, ranges and error texts. Several
 * tests loop over window_config_keys and look each key up in sample_values, so a new key needs an
 * entry in both the sample map and the expected key list. Repeats of one exact spelling are tested
 * through parse_window_config, because a parsed object holds one value per key. The sample map is
 * the only shared data and is constant, so the tests do not depend on their order.
 */
#include "tern/core/window_config.hpp"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace tern {
namespace {

using nlohmann::json;

// Writes the defaults out by hand before the final comparison with a default-built record. That
// comparison alone would still pass if a default in the struct were changed by mistake.
TEST(WindowConfigTest, EmptyObjectYieldsTheDefaults) {
  const WindowConfig w = *parse_window_config("{}");
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.width, 800);
  EXPECT_EQ(w.height, 600);
  // An optional converts to true when it holds a value, so a single member that was set makes the
  // whole expression true and fails the check.
  EXPECT_FALSE(w.min_width || w.min_height || w.max_width || w.max_height);
  EXPECT_FALSE(w.x || w.y || w.prevent_overflow);
  EXPECT_EQ(w.title, "Tern Page");
  EXPECT_EQ(w.title.size(), 9u);
  for (const bool on : {w.create, w.drag_drop_enabled, w.resizable, w.maximizable, w.minimizable, w.closable, w.focus,
                        w.focusable, w.visible, w.decorations, w.shadow, w.allow_link_preview})
    EXPECT_TRUE(on);
  for (const bool off : {w.center, w.fullscreen, w.transparent, w.maximized, w.always_on_bottom, w.always_on_top,
                         w.visible_on_all_workspaces, w.content_protected, w.skip_taskbar, w.hidden_title,
                         w.accept_first_mouse, w.incognito, w.zoom_hotkeys_enabled, w.browser_extensions_enabled,
                         w.use_https_scheme, w.javascript_disabled, w.disable_input_accessory_view})
    EXPECT_FALSE(off);
  // The member is an optional bool, so this asks whether a value is present. An optional holding
  // false would convert to true and fail here.
  EXPECT_FALSE(w.devtools);
  EXPECT_FALSE(w.theme);
  EXPECT_EQ(w.title_bar_style, TitleBarStyle::visible);
  EXPECT_EQ(w.scroll_bar_style, ScrollBarStyle::standard);
  EXPECT_EQ(w, WindowConfig{});
}

// Pins both the spelling and the position of the keys. A member inserted in the middle of the
// record needs its key at the same place in this list, not at the end.
TEST(WindowConfigTest, KeysAreInRecordOrder) {
  const std::vector<std::string_view> expected{"label",
                                               "create",
                                               "url",
                                               "userAgent",
                                               "dragDropEnabled",
                                               "center",
                                               "x",
                                               "y",
                                               "width",
                                               "height",
                                               "minWidth",
                                               "minHeight",
                                               "maxWidth",
                                               "maxHeight",
                                               "preventOverflow",
                                               "resizable",
                                               "maximizable",
                                               "minimizable",
                                               "closable",
                                               "title",
                                               "fullscreen",
                                               "focus",
                                               "focusable",
                                               "transparent",
                                               "maximized",
                                               "visible",
                                               "decorations",
                                               "alwaysOnBottom",
                                               "alwaysOnTop",
                                               "visibleOnAllWorkspaces",
                                               "contentProtected",
                                               "skipTaskbar",
                                               "windowClassname",
                                               "theme",
                                               "titleBarStyle",
                                               "trafficLightPosition",
                                               "hiddenTitle",
                                               "acceptFirstMouse",
                                               "tabbingIdentifier",
                                               "additionalBrowserArgs",
                                               "shadow",
                                               "windowEffects",
                                               "incognito",
                                               "parent",
                                               "proxyUrl",
                                               "zoomHotkeysEnabled",
                                               "browserExtensionsEnabled",
                                               "useHttpsScheme",
                                               "devtools",
                                               "backgroundColor",
                                               "backgroundThrottling",
                                               "javascriptDisabled",
                                               "allowLinkPreview",
                                               "disableInputAccessoryView",
                                               "dataDirectory",
                                               "dataStoreIdentifier",
                                               "scrollBarStyle"};
  // std::span has no equality operator, so the keys are copied into a vector before they are
  // compared.
  const auto keys = window_config_keys();
  EXPECT_EQ(std::vector<std::string_view>(keys.begin(), keys.end()), expected);
}

// A value for every key that differs from its default, and is of the key's type.
const std::map<std::string, json>& sample_values() {
  // Built once, on the first call, and returned by reference, so the references that the tests
  // take into it stay valid. The map sorts its entries, so their order here has no effect on the
  // tests.
  static const std::map<std::string, json> samples{
      {"label", "second"},
      {"create", false},
      {"url", "other.html"},
      {"userAgent", "agent/1"},
      {"dragDropEnabled", false},
      {"center", true},
      {"x", 10.5},
      {"y", 20},
      {"width", 1024},
      {"height", 768},
      {"minWidth", 450},
      {"minHeight", 500},
      {"maxWidth", 1000},
      {"maxHeight", 900},
      {"preventOverflow", {{"width", 4}, {"height", 8}}},
      {"resizable", false},
      {"maximizable", false},
      {"minimizable", false},
      {"closable", false},
      {"title", "Keplin"},
      {"fullscreen", true},
      {"focus", false},
      {"focusable", false},
      {"transparent", true},
      {"maximized", true},
      {"visible", false},
      {"decorations", false},
      {"alwaysOnBottom", true},
      {"alwaysOnTop", true},
      {"visibleOnAllWorkspaces", true},
      {"contentProtected", true},
      {"skipTaskbar", true},
      {"windowClassname", "keplin-main"},
      {"theme", "dark"},
      {"titleBarStyle", "Overlay"},
      {"trafficLightPosition", {{"x", 12}, {"y", 14}}},
      {"hiddenTitle", true},
      {"acceptFirstMouse", true},
      {"tabbingIdentifier", "tabs"},
      {"additionalBrowserArgs", "--flag"},
      {"shadow", false},
      {"windowEffects", {{"effects", {"blur"}}, {"radius", 3}, {"color", "#00998a"}}},
      {"incognito", true},
      {"parent", "main"},
      {"proxyUrl", "http://proxy.test:8080"},
      {"zoomHotkeysEnabled", true},
      {"browserExtensionsEnabled", true},
      {"useHttpsScheme", true},
      {"devtools", true},
      {"backgroundColor", {0, 153, 138}},
      {"backgroundThrottling", "suspend"},
      {"javascriptDisabled", true},
      {"allowLinkPreview", false},
      {"disableInputAccessoryView", true},
      {"dataDirectory", "/tmp/keplin"},
      {"dataStoreIdentifier", json::array({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 255})},
      {"scrollBarStyle", "fluentOverlay"}};
  return samples;
}

TEST(WindowConfigTest, EveryKeyReadsAValueOfItsType) {
  // Equal sizes, together with the lookup of each key below, show that the samples and the key
  // list match. A sample left over from a removed key would fail here, and a missing one would
  // make at() throw.
  ASSERT_EQ(sample_values().size(), window_config_keys().size());
  for (const auto key : window_config_keys()) {
    SCOPED_TRACE(std::string(key));
    const json& value = sample_values().at(std::string(key));
    // The inner braces hold a string followed by a value, which nlohmann::json turns into an
    // object with one member instead of an array.
    const auto read = window_config_from_json(json{{key, value}});
    ASSERT_TRUE(read) << read.error();
    // A sample equal to its default would fail here even when read correctly, which is why the
    // samples must differ from the defaults. The check shows that the value changed the record,
    // not which member it reached.
    EXPECT_NE(*read, WindowConfig{});
  }
}

// Checks the destination of each value, using one document that mixes camelCase keys with the
// hyphenated "max-height".
TEST(WindowConfigTest, ValuesLandInTheirMembers) {
  const WindowConfig w = *parse_window_config(R"({
        "minWidth": 450, "max-height": 900, "title": "Keplin", "theme": "light",
        "backgroundColor": "#00998A80", "preventOverflow": true, "trafficLightPosition": {"x": 1, "y": 2},
        "dataStoreIdentifier": [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16], "backgroundThrottling": "throttle",
        "windowEffects": {"effects": ["mica", "blur"], "state": "active", "color": [1, 2, 3, 4]}
    })");
  EXPECT_EQ(w.min_width, 450);
  EXPECT_EQ(w.max_height, 900);
  EXPECT_EQ(w.title, "Keplin");
  EXPECT_EQ(w.theme, Theme::light);
  // The eight hex digits are read in pairs as red, green, blue and alpha, so the final 80 becomes
  // the alpha 0x80. The capital A in the text also shows that upper-case hex digits are accepted.
  EXPECT_EQ(w.background_color, (Color{0x00, 0x99, 0x8a, 0x80}));
  // The expected variant holds the bool alternative. Variants with different alternatives compare
  // unequal, so a size stored in its place would fail.
  EXPECT_EQ(w.prevent_overflow, PreventOverflow{true});
  EXPECT_EQ(w.traffic_light_position, (LogicalPosition{1, 2}));
  ASSERT_TRUE(w.data_store_identifier);
  EXPECT_EQ((*w.data_store_identifier)[15], 16);
  EXPECT_EQ(w.background_throttling, BackgroundThrottling::throttle);
  ASSERT_TRUE(w.window_effects);
  EXPECT_EQ(w.window_effects->effects, (std::vector<std::string>{"mica", "blur"}));
  EXPECT_EQ(w.window_effects->state, "active");
  EXPECT_EQ(w.window_effects->color, (Color{1, 2, 3, 4}));
}

// Puts a hyphen before each ASCII capital and lowers the letter: "useHttpsScheme" becomes
// "use-https-scheme". A key without capitals comes back unchanged, and the alias test relies on
// that to recognise keys that have no second spelling.
std::string kebab(std::string_view camel) {
  std::string out;
  for (const char c : camel) {
    if (c >= 'A' && c <= 'Z') {
      out += '-';
      // For 'W' the offset from 'A' is 22, and adding it to 'a' gives 'w'. The arithmetic is done
      // in int, hence the cast back to char.
      out += static_cast<char>(c - 'A' + 'a');
    } else {
      out += c;
    }
  }
  return out;
}

TEST(WindowConfigTest, MultiWordKeysAcceptTheirKebabForm) {
  for (const auto key : window_config_keys()) {
    const std::string alias = kebab(key);
    // Single-word keys equal their own alias and have nothing to test. windowClassname is left out
    // because its hyphenated form is expected to be unknown, as the next test checks.
    if (alias == key || key == "windowClassname") continue;
    SCOPED_TRACE(alias);
    const json& value = sample_values().at(std::string(key));
    const auto by_alias = window_config_from_json(json{{alias, value}});
    ASSERT_TRUE(by_alias) << by_alias.error();
    // Compares whole records, so the alias has to set the same member to the same value and leave
    // the others as the camelCase key does.
    EXPECT_EQ(*by_alias, *window_config_from_json(json{{key, value}}));
  }
}

TEST(WindowConfigTest, SpellingsOutsideTheAliasSetAreUnknown) {
  struct Case {
    const char* text;
    const char* key;
  };
  // The rows cover the hyphenated form of a key without that alias, underscores, a leading
  // capital, all lower case and mixed separators. The last row puts a valid key first, so the
  // error has to name the second key and not merely the first one it met.
  const Case cases[] = {
      {R"({"window-classname": "x"})", "window-classname"},
      {R"({"min_width": 1})", "min_width"},
      {R"({"MinWidth": 1})", "MinWidth"},
      {R"({"minwidth": 1})", "minwidth"},
      {R"({"disable_input-accessory_view": true})", "disable_input-accessory_view"},
      {R"({"title": "a", "colour": "red"})", "colour"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = parse_window_config(c.text);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), std::string("unknown window configuration key `") + c.key + "`");
  }
  // This key is accepted with underscores throughout, whereas "min_width" is refused above. Snake
  // case therefore belongs to particular keys and is not a general rule.
  EXPECT_TRUE(parse_window_config(R"({"disable_input_accessory_view": true})")->disable_input_accessory_view);
}

TEST(WindowConfigTest, KeyGivenTwiceIsNamed) {
  struct Case {
    const char* text;
    const char* key;
  };
  // The error names the later occurrence in its own spelling: "minWidth" followed by "min-width"
  // reports "min-width". Equal values do not excuse a repeat, as both 450s and both labels "a"
  // show. The "effects" row extends the rule to a nested object, where the inner key is named.
  const Case cases[] = {
      {R"({"width": 800, "width": 900})", "width"},
      {R"({"minWidth": 450, "min-width": 450})", "min-width"},
      {R"({"disable_input_accessory_view": true, "disableInputAccessoryView": true})", "disableInputAccessoryView"},
      {R"({"windowEffects": {"effects": [], "effects": []}})", "effects"},
      {R"({"label": "a", "title": "b", "label": "a"})", "label"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = parse_window_config(c.text);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), std::string("duplicate window configuration key `") + c.key + "`");
  }
}

// Repeats are counted per object. The inner width of 1 does not clash with the outer 900, and the
// outer "x" that follows the nested one must still be taken as the first in its own object. Equal
// array elements, such as the two "blur" entries, are not keys and may repeat.
TEST(WindowConfigTest, SameKeyInDifferentObjectsIsNoRepeat) {
  const auto read = parse_window_config(
      R"({"width": 900, "preventOverflow": {"width": 1, "height": 2}, "trafficLightPosition": {"x": 1, "y": 2},
            "x": 3, "windowEffects": {"effects": ["blur", "blur"]}})");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->width, 900);
  EXPECT_EQ(read->x, 3);
}

// A default nlohmann::json object iterates in key order, not in the order written, so the spelling
// reported as the repeat need not be the one given last. The check therefore covers only the start
// of the message.
TEST(WindowConfigTest, BothSpellingsInOneValueAreARepeat) {
  const auto read = window_config_from_json(json{{"alwaysOnTop", true}, {"always-on-top", true}});
  ASSERT_FALSE(read);
  EXPECT_NE(read.error().find("duplicate window configuration key `"), std::string::npos);
}

TEST(WindowConfigTest, WrongTypesNameTheKey) {
  // Some rows are near misses. Null is refused for label, which is not optional, and "visible"
  // fails although titleBarStyle accepts "Overlay" with its capital. The colors fail for having
  // five digits, lacking the '#', or holding 256, one more than a byte can store. The identifier
  // needs sixteen bytes, and true does not count as a number.
  const std::pair<const char*, json> cases[] = {
      {"width", "800"},
      {"create", 1},
      {"title", 5},
      {"label", nullptr},
      {"theme", "blue"},
      {"titleBarStyle", "visible"},
      {"scrollBarStyle", "overlay"},
      {"backgroundColor", "#12345"},
      {"backgroundColor", "00998aff"},
      {"backgroundColor", {1, 2, 256}},
      {"dataStoreIdentifier", {1, 2}},
      {"backgroundThrottling", "off"},
      {"trafficLightPosition", {{"x", 1}}},
      {"preventOverflow", "yes"},
      {"windowEffects", {{"effects", {1}}}},
      {"windowEffects", {{"blur", true}}},
      {"minWidth", true},
  };
  for (const auto& [key, value] : cases) {
    SCOPED_TRACE(std::string(key) + " = " + value.dump());
    const auto read = window_config_from_json(json{{key, value}});
    ASSERT_FALSE(read);
    // The outer key must appear in backticks even when the fault lies deeper, as with the number
    // inside "effects" or the unknown "blur" key.
    EXPECT_NE(read.error().find(std::string("`") + key + "`"), std::string::npos) << read.error();
  }
}

TEST(WindowConfigTest, NumbersBeyondADoubleNameTheKey) {
  // The largest finite double is about 1.8e308, so 1e400 has no finite value in either sign. An
  // alias is reported as it was written, and a nested number is reported under its outer key, here
  // preventOverflow instead of height.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"width": 1e400})", "width"},
      {R"({"title": "a", "x": -1e400})", "x"},
      {R"({"min-width": 1E+999})", "min-width"},
      {R"({"preventOverflow": {"width": 1, "height": 1e400}})", "preventOverflow"},
  };
  for (const auto& [text, key] : cases) {
    SCOPED_TRACE(text);
    const auto read = parse_window_config(text);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), std::string("invalid value for window configuration key `") + key +
                                "`: expected a number within the range of a double");
  }
  // A very large number that still fits is kept, so the limit is the range of the type and not a
  // plausible window size.
  EXPECT_EQ(parse_window_config(R"({"width": 1e300})")->width, 1e300);
}

// For an optional member, null means the same as an absent key. A member with a plain type refuses
// it, as the label row among the wrong types shows.
TEST(WindowConfigTest, NullLeavesAnOptionalUnset) {
  const WindowConfig w = *parse_window_config(R"({"minWidth": null, "theme": null, "devtools": null})");
  EXPECT_FALSE(w.min_width);
  EXPECT_FALSE(w.theme);
  EXPECT_FALSE(w.devtools);
}

TEST(WindowConfigTest, MalformedInputIsAnError) {
  // Covers empty text, two well-formed documents that are not objects, a key without a value and
  // an object that is never closed.
  for (const char* text : {"", "[]", "\"main\"", R"({"width": })", R"({"width": 1)"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_window_config(text));
  }
}

}  // namespace
}  // namespace tern
