/*
 * Serves three opener commands by launching a URI through the app. Each command reads its
 * arguments first, then checks permission, and only then passes the responder to
 * `launch_uri_later`; a failure at an earlier step rejects the call and launches nothing.
 * Addresses are checked against the `url` texts in the command's scope, paths through
 * `admit_granted_path`. Setup has to succeed before the handler can serve, because it places the
 * state that the handler looks up.
 */
#include "tern/groups/opener_group.hpp"

#include <memory>

#include "tern/core/acl/path_scope.hpp"
#include "tern/core/args.hpp"
#include "tern/core/context.hpp"
#include "tern/groups/fs_settings.hpp"
#include "tern/groups/json_args.hpp"
#include "tern/groups/path_admission.hpp"
#include "tern/groups/path_ops.hpp"
#include "tern/groups/uri_launch.hpp"
#include "tern/js/scripts.hpp"

namespace tern::groups {
namespace {

struct OpenerState {
  std::optional<bool> require_literal_leading_dot;
  // The opener admits paths by its grants alone; nothing joins this scope.
  acl::RuntimeFileScope no_runtime_paths;
};

// Addresses the link interception hands over; anything else needs a grant naming it.
bool is_web_or_contact_address(const std::string& url) {
  for (const char* scheme : {"http://", "https://", "mailto:", "tel:"})
    if (url.starts_with(scheme)) return true;
  return false;
}

bool url_granted(const Invoke& invoke, AppHandle& app, const std::string& url) {
  const auto& authority = app.context().runtime_authority;
  if (!authority) return false;
  const auto scopes = authority->command_scope_values(invoke.acl);
  auto matches = [&](const std::vector<const acl::ScopeValue*>& values) {
    for (const acl::ScopeValue* value : values) {
      const std::string* pattern = value ? value->text_at("url") : nullptr;
      // An entry that is null or has no `url` text neither denies nor allows anything.
      if (pattern == nullptr) continue;
      if (auto glob = acl::Glob::compile(*pattern); glob && glob->matches(url)) return true;
    }
    return false;
  };
  return !matches(scopes.deny) && (matches(scopes.allow) || is_web_or_contact_address(url));
}

Result<void> admit(const Invoke& invoke, AppHandle& app, const OpenerState& state, const std::string& path) {
  return admit_granted_path(app, invoke.acl, invoke.request.group, state.no_runtime_paths, path);
}

void open_url(Invoke& invoke, AppHandle& app) {
  auto url = required_string(invoke.request, "url");
  if (!url) return invoke.responder.reject(url.error());
  auto with = optional_string(invoke.request, "with");
  if (!with) return invoke.responder.reject(with.error());
  if (!url_granted(invoke, app, *url)) return invoke.responder.reject("Not allowed to open url " + *url);
  launch_uri_later(app, invoke.responder, *url, *with);
}

void open_path(Invoke& invoke, AppHandle& app, const OpenerState& state) {
  auto path = required_string(invoke.request, "path");
  if (!path) return invoke.responder.reject(path.error());
  auto with = optional_string(invoke.request, "with");
  if (!with) return invoke.responder.reject(with.error());
  // The check takes the path as the caller sent it; the file URI is built only after the path was
  // admitted.
  if (auto allowed = admit(invoke, app, state, *path); !allowed) return invoke.responder.reject(allowed.error());
  launch_uri_later(app, invoke.responder, file_uri(*path), *with);
}

// Shows the folder that holds the item; the item itself is not selected.
void reveal_item_in_dir(Invoke& invoke, AppHandle& app, const OpenerState& state) {
  auto path = required_string(invoke.request, "path");
  if (!path) return invoke.responder.reject(path.error());
  // The item itself has to be admitted, not its folder: for `/a/b.txt` the check is made on
  // `/a/b.txt`, while the launch goes to `/a`.
  if (auto allowed = admit(invoke, app, state, *path); !allowed) return invoke.responder.reject(allowed.error());
  launch_uri_later(app, invoke.responder, file_uri(dirname_of(*path)));
}

}  // namespace

Result<CommandGroup> make_opener_group() {
  CommandGroupBuilder builder("opener");
  builder.init_script(std::string(js::opener_init))
      .setup([](AppHandle& app, const Json& settings) -> Result<void> {
        auto leading_dot = parse_require_literal_leading_dot(settings);
        // Leaving before `manage` means that a refused setting places no new state in the app.
        if (!leading_dot) return make_error(leading_dot.error());
        auto state = std::make_shared<OpenerState>();
        state->require_literal_leading_dot = *leading_dot;
        app.manage(std::move(state));
        return {};
      })
      .handler([](Invoke& invoke, AppHandle& app) {
        const auto& command = invoke.request.command;
        // Foreign commands are declined before the state is looked up, so they get false and no
        // answer even when setup never ran.
        if (command != "open_url" && command != "open_path" && command != "reveal_item_in_dir") return false;
        auto state = app.state<OpenerState>();
        if (!state) {
          invoke.responder.reject("the opener group was not set up");
        } else if (command == "open_url") {
          open_url(invoke, app);
        } else if (command == "open_path") {
          open_path(invoke, app, *state);
        } else {
          reveal_item_in_dir(invoke, app, *state);
        }
        // True says that the command belongs to this group, whether it was launched or rejected.
        return true;
      });
  return std::move(builder).build();
}

}  // namespace tern::groups
