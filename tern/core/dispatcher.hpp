#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tern/core/app_handle.hpp"
#include "tern/core/builder.hpp"
#include "tern/core/command_group.hpp"
#include "tern/core/invoke.hpp"
#include "tern/core/result.hpp"

namespace tern {

/// Decides whether a group command may run: the matching grants, or the refusal text.
using CommandCheck = std::function<Result<std::vector<const acl::ResolvedCommand*>>(const InvokeRequest&)>;

/// Routes every bridge request: invoke-key test, then the native handler for bare keys, or the
/// command check and the named group for `plugin:` keys. Every request gets exactly one answer.
class Dispatcher {
 public:
  Dispatcher(std::string invoke_key, std::vector<CommandGroup>& groups, NativeHandler native, CommandCheck check,
             AppHandle& app);

  /// `presented_key` is the invoke key that came with the request; it is never logged.
  void dispatch(InvokeRequest request, std::string_view presented_key, Responder responder);

 private:
  std::string invoke_key_;
  std::vector<CommandGroup>& groups_;
  NativeHandler native_;
  CommandCheck check_;
  AppHandle& app_;
};

std::string command_not_found(std::string_view command);

}  // namespace tern
