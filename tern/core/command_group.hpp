#pragma once

#include <functional>
#include <optional>
#include <string>

#include "tern/core/app_handle.hpp"
#include "tern/core/invoke.hpp"
#include "tern/core/json.hpp"
#include "tern/core/result.hpp"
#include "tern/core/run_event.hpp"

namespace tern {

/// The shell's own name; a group may not take it, nor `core`.
inline constexpr std::string_view shell_name = "tern";

/// A unit of host commands under one name (`plugin:NAME|command`).
struct CommandGroup {
  std::string name;
  /// Answers the request (now or later, through its responder) and returns true, or declines it
  /// untouched and returns false.
  std::function<bool(Invoke&, AppHandle&)> handler;
  std::optional<std::string> init_script;
  bool init_script_top_frame_only = true;
  /// Runs once when the application is built, with the group's plugin-settings entry (null when
  /// there is none).
  std::function<Result<void>(AppHandle&, const Json& settings)> setup;
  std::function<void(AppHandle&, const RunEvent&)> on_event;
};

/// Builds a group; refuses the reserved names.
class CommandGroupBuilder {
 public:
  explicit CommandGroupBuilder(std::string name) { group_.name = std::move(name); }

  CommandGroupBuilder& handler(decltype(CommandGroup::handler) handler) {
    group_.handler = std::move(handler);
    return *this;
  }
  CommandGroupBuilder& init_script(std::string script, bool top_frame_only = true) {
    group_.init_script = std::move(script);
    group_.init_script_top_frame_only = top_frame_only;
    return *this;
  }
  CommandGroupBuilder& setup(decltype(CommandGroup::setup) setup) {
    group_.setup = std::move(setup);
    return *this;
  }
  CommandGroupBuilder& on_event(decltype(CommandGroup::on_event) hook) {
    group_.on_event = std::move(hook);
    return *this;
  }

  /// Gives the group (moving it out of the builder), or the reserved-name error.
  Result<CommandGroup> build();

 private:
  CommandGroup group_;
};

}  // namespace tern
