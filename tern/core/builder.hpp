#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tern/core/command_group.hpp"
#include "tern/core/config.hpp"
#include "tern/core/invoke.hpp"
#include "tern/core/json.hpp"

namespace tern {

/// Answers the program's own (non-group) commands: true when it answered, false to decline.
using NativeHandler = std::function<bool(Invoke&)>;

/// Collects what the application is built from: the invoke key, the command groups in order and
/// the native command handler.
class Builder {
 public:
  Builder();

  const std::string& invoke_key() const { return invoke_key_; }
  /// The page-side script that carries the invoke key into every document.
  std::string bootstrap_script() const;

  /// Drops every group of the same name, keeping the order of the rest, and appends `group`.
  Builder& register_group(CommandGroup group);
  /// Replaces the native command handler; the default one declines everything.
  Builder& native_handler(NativeHandler handler);

  std::vector<CommandGroup>& groups() { return groups_; }
  const std::vector<CommandGroup>& groups() const { return groups_; }
  const NativeHandler& native() const { return native_; }

 private:
  std::string invoke_key_;
  std::vector<CommandGroup> groups_;
  NativeHandler native_;
};

/// Runs each group's setup step in list order with its settings entry (null where there is none);
/// stops at the first failure with "failed to initialize plugin `NAME`: REASON".
Result<void> initialise_groups(std::vector<CommandGroup>& groups, AppHandle& app, const Config& config);

}  // namespace tern
