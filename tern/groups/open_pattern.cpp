#include "tern/groups/open_pattern.hpp"

#include "tern/core/args.hpp"
#include "tern/core/glib_ptr.hpp"

namespace tern::groups {

namespace {

// Without G_REGEX_RAW the pattern and the subject are UTF-8, and \w takes the word characters of
// every script, not only ASCII ones. A plain `$` would also match before a final line end, letting
// an address with a trailing line break pass a pattern meant for the address alone.
GRegex* new_regex(const std::string& pattern, GErrorOut& error) {
  return g_regex_new(pattern.c_str(), static_cast<GRegexCompileFlags>(G_REGEX_OPTIMIZE | G_REGEX_DOLLAR_ENDONLY),
                     static_cast<GRegexMatchFlags>(0), error.out());
}

}  // namespace

Result<OpenPattern> OpenPattern::compile(std::string pattern) {
  GErrorOut error;
  GRegex* regex = new_regex(pattern, error);
  if (regex == nullptr) return make_error("invalid regex " + pattern + ": " + error.message());
  return holding(std::move(pattern), regex);
}

Result<OpenPattern> OpenPattern::compile_whole(const std::string& text) {
  const std::string refusal = "invalid regex ^" + text + "$: ";
  // The text must be a pattern by itself: the group around it would otherwise close an
  // unbalanced `)` in it, and `x)|(.*` would let every address through.
  GErrorOut alone_error;
  std::unique_ptr<GRegex, RegexUnref> alone(new_regex(text, alone_error));
  if (!alone) return make_error(refusal + alone_error.message());
  // One group between the anchors, so that each alternative has to match the whole address,
  // not only the first one its start and the last one its end.
  std::string pattern = "^(?:" + text + ")$";
  GErrorOut error;
  GRegex* regex = new_regex(pattern, error);
  if (regex == nullptr) return make_error(refusal + error.message());
  return holding(std::move(pattern), regex);
}

OpenPattern OpenPattern::holding(std::string pattern, GRegex* regex) {
  OpenPattern compiled;
  compiled.text_ = std::move(pattern);
  compiled.regex_ = std::shared_ptr<GRegex>(regex, RegexUnref{});
  return compiled;
}

Result<OpenPattern> OpenPattern::from_settings(const Json& settings) {
  if (settings.is_null()) return compile(std::string(default_pattern));
  if (!settings.is_object())
    return make_error("invalid type: " + describe_json_value(settings) + ", expected struct Config");
  auto open = settings.find("open");
  if (open == settings.end() || open->is_null() || (open->is_boolean() && open->get<bool>()))
    return compile(std::string(default_pattern));
  if (open->is_boolean()) return refuse_all();
  if (open->is_string()) return compile_whole(open->get<std::string>());
  return make_error("invalid type for `open`: " + describe_json_value(*open) + ", expected a boolean or a string");
}

bool OpenPattern::allows(std::string_view address) const {
  if (!regex_) return false;
  // An address that is no valid UTF-8 cannot be matched in UTF-8 mode; refuse it.
  if (!g_utf8_validate(address.data(), static_cast<gssize>(address.size()), nullptr)) return false;
  return g_regex_match_full(regex_.get(), address.data(), static_cast<gssize>(address.size()), 0,
                            static_cast<GRegexMatchFlags>(0), nullptr, nullptr);
}

}  // namespace tern::groups
