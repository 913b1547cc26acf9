/*
 * Decides whether a program may run with the given arguments and which command stands behind its
 * name. Entries are tried in order, and the first one that fits both name and arguments wins.
 */
#include "tern/groups/program_scope.hpp"

namespace tern::groups {
namespace {

// Without `args`, or with false, the entry admits only a call without arguments; true admits any.
// A list must match in number, order and text, so `["-l"]` fits `-l` but not `-l -a`.
bool arguments_fit(const acl::ScopeMap& entry, const std::vector<std::string>& args) {
  auto allowed = entry.find("args");
  if (allowed == entry.end()) return args.empty();
  if (const bool* any = std::get_if<bool>(&allowed->second.value)) return *any || args.empty();
  const acl::ScopeList* exact = allowed->second.list();
  // Equal sizes are also what keeps the index into the list within range below.
  if (exact == nullptr || exact->size() != args.size()) return false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string* text = (*exact)[i].text();
    if (text == nullptr || *text != args[i]) return false;
  }
  return true;
}

}  // namespace

Result<std::string> allowed_program(const std::vector<const acl::ScopeValue*>& allow, const std::string& program,
                                    const std::vector<std::string>& args) {
  for (const acl::ScopeValue* value : allow) {
    const acl::ScopeMap* entry = value ? value->map() : nullptr;
    if (entry == nullptr) continue;
    const std::string* name = value->text_at("name");
    if (name == nullptr || *name != program) continue;
    // A mismatch moves on to the next entry, so one name can be listed several times with
    // different arguments.
    if (!arguments_fit(*entry, args)) continue;
    const std::string* command = value->text_at("cmd");
    // `cmd` is the command to run under the public `name`; without it the name itself is the
    // command.
    return command ? *command : *name;
  }
  return make_error("program not allowed by the shell scope: " + program);
}

}  // namespace tern::groups
