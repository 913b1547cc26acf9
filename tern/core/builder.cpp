/*
 * Gathers the command groups and the native handler of an application, then runs the groups' setup
 * steps. Registration order is kept and decides the setup order. A failing setup ends the run,
 * leaving later groups without theirs.
 */
#include "tern/core/builder.hpp"

#include <algorithm>

#include "tern/core/invoke_key.hpp"
#include "tern/js/scripts.hpp"

namespace tern {

Builder::Builder() : invoke_key_(make_invoke_key()), native_([](Invoke&) { return false; }) {}

std::string Builder::bootstrap_script() const { return js::bootstrap(invoke_key_); }

Builder& Builder::register_group(CommandGroup group) {
  // Erasing first means a repeated name moves to the end: registering a, b and a again leaves b,
  // a.
  std::erase_if(groups_, [&](const CommandGroup& existing) { return existing.name == group.name; });
  groups_.push_back(std::move(group));
  return *this;
}

Builder& Builder::native_handler(NativeHandler handler) {
  native_ = std::move(handler);
  return *this;
}

Result<void> initialise_groups(std::vector<CommandGroup>& groups, AppHandle& app, const Config& config) {
  for (auto& group : groups) {
    if (!group.setup) continue;
    const Json* entry = config.plugin_settings(group.name);
    const Json settings = entry ? *entry : Json();
    auto done = group.setup(app, settings);
    if (!done) return make_error("failed to initialize plugin `" + group.name + "`: " + done.error());
  }
  return {};
}

}  // namespace tern
