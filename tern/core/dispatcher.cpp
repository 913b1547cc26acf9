/*
 * Takes a bridge request from the key test to its answer. The invoke key is compared before the
 * command key is even parsed; then the request goes either to the native handler or through the
 * command check to the named group. Each failing step rejects and returns, so later steps can rely
 * on earlier ones.
 */
#include "tern/core/dispatcher.hpp"

#include "tern/core/invoke_key.hpp"

namespace tern {

std::string command_not_found(std::string_view command) { return "Command " + std::string(command) + " not found"; }

Dispatcher::Dispatcher(std::string invoke_key, std::vector<CommandGroup>& groups, NativeHandler native,
                       CommandCheck check, AppHandle& app)
    : invoke_key_(std::move(invoke_key)),
      groups_(groups),
      native_(std::move(native)),
      check_(std::move(check)),
      app_(app) {}

void Dispatcher::dispatch(InvokeRequest request, std::string_view presented_key, Responder responder) {
  if (!invoke_key_matches(invoke_key_, presented_key)) {
    responder.reject("invalid invoke key");
    return;
  }
  auto key = parse_command_key(request.key);
  if (!key) {
    responder.reject("invalid command key: " + request.key);
    return;
  }
  request.group = key->group;
  request.command = key->command;

  if (!key->is_plugin) {
    // `request` and `responder` are moved from here, so the rejection has to go through `invoke`.
    Invoke invoke{std::move(request), std::move(responder), {}};
    if (!native_ || !native_(invoke)) invoke.responder.reject(command_not_found(invoke.request.command));
    return;
  }

  auto granted = check_(request);
  if (!granted) {
    responder.reject(granted.error());
    return;
  }
  Invoke invoke{std::move(request), std::move(responder), std::move(*granted)};
  for (auto& group : groups_) {
    if (group.name != invoke.request.group || !group.handler) continue;
    if (group.handler(invoke, app_)) return;
    // Only the first group with this name and a handler is asked; if it declines, the rejection
    // below answers.
    break;
  }
  invoke.responder.reject(command_not_found(invoke.request.command));
}

}  // namespace tern
