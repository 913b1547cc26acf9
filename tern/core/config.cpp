/*
 * Looks up windows and plugin settings by name and returns pointers into the Config itself, so a
 * result must not outlive the Config it came from.
 */
#include "tern/core/config.hpp"

#include <algorithm>

namespace tern {

const WindowConfig* Config::window(std::string_view label) const {
  const auto found =
      std::find_if(app.windows.begin(), app.windows.end(), [label](const WindowConfig& w) { return w.label == label; });
  return found == app.windows.end() ? nullptr : &*found;
}

const nlohmann::json* Config::plugin_settings(std::string_view group) const {
  const auto found = plugins.find(group);
  return found == plugins.end() ? nullptr : &found->second;
}

}  // namespace tern
