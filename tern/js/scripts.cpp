#include "tern/js/scripts.hpp"

#include <array>
#include <nlohmann/json.hpp>

namespace tern::js {

// Defined in the sources that the build generates from the script files.
extern const std::string_view bootstrap_template;
extern const std::string_view core_api;
extern const std::string_view dialog_api;
extern const std::string_view fs_api;
extern const std::string_view opener_api;
extern const std::string_view shell_api;

namespace {

// ensure_ascii also escapes U+2028 and U+2029, which would end a JavaScript string literal.
std::string js_string_literal(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

void replace_all(std::string& text, std::string_view placeholder, const std::string& value) {
  for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
}

}  // namespace

std::string bootstrap(std::string_view invoke_key, std::string_view window_label) {
  std::string script(bootstrap_template);
  replace_all(script, "__TERN_INVOKE_KEY__", js_string_literal(invoke_key));
  replace_all(script, "__TERN_WINDOW_LABEL__", js_string_literal(window_label));
  return script;
}

std::span<const std::string_view> global_api_scripts() {
  static const std::array scripts{core_api, dialog_api, fs_api, opener_api, shell_api};
  return scripts;
}

}  // namespace tern::js
