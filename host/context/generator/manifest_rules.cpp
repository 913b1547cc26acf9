/*
 * Expands a group's JSON description into a full permission manifest. load_manifest feeds each
 * section to a Builder, whose add methods refuse a name already taken and whose rule methods
 * generate many permissions or sets from short lists. A set may name members made later, so names
 * are checked once everything is in, and then the manifest is moved out. Failures are thrown as
 * exceptions, so no partial manifest is returned.
 */
#include "host/context/generator/manifest_rules.hpp"

#include <algorithm>
#include <stdexcept>

namespace keplin::acl_gen {
namespace {

using nlohmann::json;
using tern::acl::Permission;
using tern::acl::PermissionManifest;
using tern::acl::PermissionSet;
using tern::acl::ScopeValue;

// A missing key counts as an empty list; a present key must hold an array of strings or the JSON
// library throws.
std::vector<std::string> strings(const json& data, const char* key) {
  if (!data.contains(key)) return {};
  return data.at(key).get<std::vector<std::string>>();
}

// An empty array is treated like a missing key, so a row read this way has no present but empty
// scope list.
std::optional<std::vector<ScopeValue>> scope_list(const json& data, const char* key) {
  if (!data.contains(key)) return std::nullopt;
  std::vector<ScopeValue> values;
  for (const json& value : data.at(key)) values.push_back(scope_value_from_json(value));
  if (values.empty()) return std::nullopt;
  return values;
}

std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

class Builder {
 public:
  explicit Builder(std::string group) : group_(std::move(group)) {}

  void add(Permission permission) {
    // The name is copied first because the permission is moved into the map below, and the error
    // text still needs it.
    const std::string name = permission.identifier;
    if (!manifest_.permissions.emplace(name, std::move(permission)).second) {
      throw std::runtime_error(group_ + ": permission " + name + " is made twice");
    }
  }

  void add_set(PermissionSet set) {
    const std::string name = set.identifier;
    if (!manifest_.permission_sets.emplace(name, std::move(set)).second) {
      throw std::runtime_error(group_ + ": permission set " + name + " is made twice");
    }
  }

  // allow-/deny- pairs, one per command.
  void command_rule(const json& rule) {
    // A named empty object makes both branches const lvalues, so extras refers to JSON that
    // already exists instead of copying it.
    const json no_extras = json::object();
    const json& extras = rule.contains("also_allows") ? rule.at("also_allows") : no_extras;
    // Checked up front because the loop below looks up extras by listed command, so a misspelt key
    // would otherwise be ignored silently.
    for (const auto& [command, _] : extras.items()) {
      const auto commands = strings(rule, "commands");
      if (std::find(commands.begin(), commands.end(), command) == commands.end()) {
        throw std::runtime_error(group_ + ": also_allows names " + command + ", not a command");
      }
    }
    for (const std::string& command : strings(rule, "commands")) {
      // With command read_file and the extra open_file, allow-read-file allows both while
      // deny-read-file denies read_file alone. The identifier takes dashes; the command keeps its
      // underscores.
      Permission allow{.identifier = "allow-" + kebab(command), .allowed_commands = {command}};
      if (extras.contains(command)) {
        for (const auto& extra : extras.at(command)) allow.allowed_commands.push_back(extra);
      }
      add(std::move(allow));
      add(Permission{.identifier = "deny-" + kebab(command), .denied_commands = {command}});
    }
  }

  // `scope-NAME`, `scope-NAME-index`, `scope-NAME-recursive` over folder variables.
  void directory_scope_rule(const json& rule) {
    const json& forms = rule.at("forms");
    auto add_forms = [&](const std::string& name, const std::vector<std::string>& variables) {
      for (const json& form : forms) {
        Permission scope{.identifier = "scope-" + name + form.at("suffix").get<std::string>()};
        std::vector<ScopeValue> values;
        for (const std::string& variable : variables) {
          for (const json& tail : form.at("tails")) {
            values.push_back(ScopeValue::entry("path", variable + tail.get<std::string>()));
          }
        }
        scope.allowed_scopes = std::move(values);
        add(std::move(scope));
      }
    };
    for (const std::string& directory : strings(rule, "directories")) {
      add_forms(directory, {"$" + upper(directory)});
      scope_groups_.push_back(directory);
    }
    if (rule.contains("application")) {
      const json& application = rule.at("application");
      const auto name = application.at("name").get<std::string>();
      // Unlike directories, the application's variables are used as written, with no dollar sign
      // or upper-casing added, and several can share one scope.
      add_forms(name, strings(application, "variables"));
      scope_groups_.push_back(name);
    }
  }

  // `allow-GROUP-KIND` sets pairing a command permission with a scope permission.
  void set_rule(const json& rule) {
    // For scope group home, a kind with ending -read, command allow-read-file and scope_suffix
    // -recursive gives the set allow-home-read with members allow-read-file and
    // scope-home-recursive. The command entry is therefore a permission's name, not a bare
    // command.
    for (const std::string& scope_group : scope_groups_) {
      for (const json& kind : rule.at("kinds")) {
        add_set(PermissionSet{.identifier = "allow-" + scope_group + kind.at("ending").get<std::string>(),
                              .members = {kind.at("command").get<std::string>(),
                                          "scope-" + scope_group + kind.at("scope_suffix").get<std::string>()}});
      }
    }
  }

  void rows(const json& rows) {
    for (const json& row : rows) {
      add(Permission{.identifier = row.at("name").get<std::string>(),
                     .allowed_commands = strings(row, "allow"),
                     .denied_commands = strings(row, "deny"),
                     .allowed_scopes = scope_list(row, "scope_allow"),
                     .denied_scopes = scope_list(row, "scope_deny")});
    }
  }

  void sets(const json& sets) {
    for (const json& set : sets) {
      add_set(PermissionSet{.identifier = set.at("name").get<std::string>(), .members = strings(set, "members")});
    }
  }

  void default_set(std::vector<std::string> members) {
    manifest_.default_set = PermissionSet{.identifier = "default", .members = std::move(members)};
  }

  // Every member must name a row or set of this manifest; a member with a colon is a full
  // identifier of another manifest and is checked when it is resolved.
  void check_members() const {
    auto check = [&](const PermissionSet& set) {
      for (const std::string& member : set.members) {
        if (member.find(':') != std::string::npos) continue;
        if (!manifest_.permissions.contains(member) && !manifest_.permission_sets.contains(member)) {
          throw std::runtime_error(group_ + ": set " + set.identifier + " names " + member + ", which does not exist");
        }
      }
    };
    if (manifest_.default_set) check(*manifest_.default_set);
    for (const auto& [name, set] : manifest_.permission_sets) {
      check(set);
      // Set members are looked up in both maps by the same plain name, so a name present in both
      // would be ambiguous.
      if (manifest_.permissions.contains(name)) {
        throw std::runtime_error(group_ + ": " + name + " is both a permission and a set");
      }
    }
    // The default set lives in its own field outside both maps, so the duplicate checks in add and
    // add_set cannot catch this clash.
    if (manifest_.permissions.contains("default") || manifest_.permission_sets.contains("default")) {
      throw std::runtime_error(group_ + ": the name default is taken by the default set");
    }
  }

  PermissionManifest take() { return std::move(manifest_); }

 private:
  std::string group_;
  PermissionManifest manifest_;
  std::vector<std::string> scope_groups_;
};

}  // namespace

// Both a_b and a-b give a-b; if one command rule lists both, add refuses the second as a
// duplicate.
std::string kebab(std::string_view command) {
  std::string name(command);
  for (char& c : name) {
    if (c == '_') c = '-';
  }
  return name;
}

ScopeValue scope_value_from_json(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return ScopeValue();
    case json::value_t::boolean:
      return ScopeValue(value.get<bool>());
    case json::value_t::number_integer:
      return ScopeValue(tern::acl::ScopeNumber::of_integer(value.get<std::int64_t>()));
    // The parser stores non-negative integers as unsigned, so a plain 5 arrives here and -5 in the
    // case above; both go through of_integer.
    case json::value_t::number_unsigned:
      return ScopeValue(tern::acl::ScopeNumber::of_integer(static_cast<std::int64_t>(value.get<std::uint64_t>())));
    case json::value_t::number_float:
      return ScopeValue(tern::acl::ScopeNumber::of_float(value.get<double>()));
    case json::value_t::string:
      return ScopeValue(value.get<std::string>());
    case json::value_t::array: {
      tern::acl::ScopeList list;
      for (const json& item : value) list.push_back(scope_value_from_json(item));
      return ScopeValue(std::move(list));
    }
    case json::value_t::object: {
      tern::acl::ScopeMap map;
      for (const auto& [key, item] : value.items()) map.emplace(key, scope_value_from_json(item));
      return ScopeValue(std::move(map));
    }
    default:
      throw std::runtime_error("a scope value cannot be " + std::string(value.type_name()));
  }
}

LoadedManifest load_manifest(const json& data) {
  LoadedManifest loaded{.group = data.at("group").get<std::string>()};
  Builder builder(loaded.group);
  // A missing default key still gives a default set, with no members.
  builder.default_set(strings(data, "default"));
  if (data.contains("command_rule")) builder.command_rule(data.at("command_rule"));
  if (data.contains("directory_scope_rule")) builder.directory_scope_rule(data.at("directory_scope_rule"));
  if (data.contains("permissions")) builder.rows(data.at("permissions"));
  if (data.contains("sets")) builder.sets(data.at("sets"));
  // Has to follow directory_scope_rule, since it loops over the scope groups recorded there and
  // would make no sets before that.
  if (data.contains("set_rule")) builder.set_rule(data.at("set_rule"));
  builder.check_members();
  loaded.manifest = builder.take();
  return loaded;
}

}  // namespace keplin::acl_gen
