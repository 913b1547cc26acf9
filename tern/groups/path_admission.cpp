/*
 * Puts a path before the access rules of the program, taking the authority and the application
 * identifier from the app's context. The resolver is built anew for each call.
 */
#include "tern/groups/path_admission.hpp"

#include "tern/core/base_directory.hpp"
#include "tern/core/context.hpp"

namespace tern::groups {

Result<void> admit_granted_path(AppHandle& app, const std::vector<const acl::ResolvedCommand*>& grants,
                                std::string_view group, const acl::RuntimeFileScope& runtime_scope,
                                const std::string& path) {
  const auto& authority = app.context().runtime_authority;
  if (!authority) return make_error("forbidden path: " + path);
  const BaseDirectoryResolver directories(app.context().config.identifier);
  // A filled result is the refusal text, so the test reads the other way round from the function's
  // own result, where success is the empty value.
  if (auto refused = acl::admit_path(path, *authority, grants, group, runtime_scope, directories))
    return make_error(*refused);
  return {};
}

}  // namespace tern::groups
