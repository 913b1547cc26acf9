/*
 * Turns a permission catalogue and a resolved capability into the text of two C++ sources that
 * rebuild the same data with constructor calls and insertions. Small helpers each write one kind
 * of value as an expression and call each other for nested parts, with text values quoted by
 * literal(). The two public functions wrap those expressions in generated functions, placing the
 * generated helpers before the code that calls them. Nothing is kept between calls and no file is
 * touched.
 */
#include "host/context/generator/cpp_writer.hpp"

#include <cstdio>
#include <sstream>

namespace keplin::acl_gen {
namespace {

using tern::acl::ScopeValue;

constexpr const char* kBanner = "// Made by keplin_acl_gen from the data under host/context; edits here are lost.\n";

// Bytes outside printable ASCII become exactly three octal digits, because an octal escape ends
// after three digits while a hex escape would swallow digits that follow: a newline before 7 gives
// \0127, read back as \012 and then 7. The unsigned cast keeps UTF-8 bytes from going negative
// where char is signed.
std::string literal(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      // Five chars hold the backslash, three digits (at most 377, for byte 255) and the
      // terminating null.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string string_list(const std::vector<std::string>& items) {
  std::string out = "{";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + literal(items[i]);
  return out + "}";
}

std::string scope_value(const ScopeValue& value) {
  switch (value.kind()) {
    case ScopeValue::Kind::Null:
      return "ScopeValue()";
    case ScopeValue::Kind::Bool:
      return std::get<bool>(value.value) ? "ScopeValue(true)" : "ScopeValue(false)";
    case ScopeValue::Kind::Number: {
      const auto& number = std::get<tern::acl::ScopeNumber>(value.value);
      std::ostringstream out;
      if (number.kind == tern::acl::ScopeNumber::Kind::Integer) {
        out << "ScopeValue(ScopeNumber::of_integer(" << number.integer << "LL))";
      } else {
        // Scientific form keeps a whole number such as 3.0 a floating literal,
        // 3.00000000000000000e+00, and 17 digits after the point are enough to read back the same
        // double.
        out.precision(17);
        out << "ScopeValue(ScopeNumber::of_float(" << std::scientific << number.floating << "))";
      }
      return out.str();
    }
    case ScopeValue::Kind::Text:
      // The explicit std::string matters because a bare literal can convert to bool ahead of
      // std::string in overload resolution.
      return "ScopeValue(std::string(" + literal(*value.text()) + "))";
    case ScopeValue::Kind::List: {
      std::string out = "ScopeValue(ScopeList{";
      for (const auto& item : *value.list()) out += scope_value(item) + ", ";
      return out + "})";
    }
    case ScopeValue::Kind::Map: {
      const auto& map = *value.map();
      if (map.size() == 1 && map.begin()->second.kind() == ScopeValue::Kind::Text) {
        return "ScopeValue::entry(" + literal(map.begin()->first) + ", " + literal(*map.begin()->second.text()) + ")";
      }
      std::string out = "ScopeValue(ScopeMap{";
      for (const auto& [key, item] : map) out += "{" + literal(key) + ", " + scope_value(item) + "}, ";
      return out + "})";
    }
  }
  return "ScopeValue()";
}

// The vector type is spelled out so that an empty list assigned to an optional field stays a
// present, empty vector; a bare {} would leave the optional without a value.
std::string scope_values(const std::vector<ScopeValue>& values) {
  std::string out = "std::vector<ScopeValue>{";
  for (const auto& value : values) out += "\n          " + scope_value(value) + ",";
  return out + "}";
}

// Colons and dashes cannot stand in an identifier, so core:window gives manifest_core_window. The
// definition and the later call both take their name from here and so match.
std::string function_name(std::string_view group_key) {
  std::string name = "manifest_";
  for (char c : group_key) name += (c == ':' || c == '-') ? '_' : c;
  return name;
}

// Writes a designated initializer, which C++20 accepts only with fields in declaration order, so a
// new field has to be added at its matching place here. Fields left out keep the struct's
// defaults; an optional field is written whenever it holds a value, even an empty one.
std::string permission(const tern::acl::Permission& row) {
  std::string out = "Permission{.identifier = " + literal(row.identifier);
  if (!row.allowed_commands.empty()) out += ", .allowed_commands = " + string_list(row.allowed_commands);
  if (!row.denied_commands.empty()) out += ", .denied_commands = " + string_list(row.denied_commands);
  if (row.description) out += ", .description = std::string(" + literal(*row.description) + ")";
  if (row.allowed_scopes) out += ", .allowed_scopes = " + scope_values(*row.allowed_scopes);
  if (row.denied_scopes) out += ", .denied_scopes = " + scope_values(*row.denied_scopes);
  if (row.platforms) {
    out += ", .platforms = std::vector<std::uint8_t>{";
    for (auto code : *row.platforms) out += std::to_string(code) + ", ";
    out += "}";
  }
  if (row.version != 0) out += ", .version = " + std::to_string(row.version) + "ULL";
  return out + "}";
}

std::string permission_set(const tern::acl::PermissionSet& set) {
  return "PermissionSet{" + literal(set.identifier) + ", " + literal(set.description) + ", " +
         string_list(set.members) + "}";
}

// Keeps just the source text of each pattern; the pattern() helper that capability_source writes
// into its output compiles it again at start-up. A single pattern main gives {pattern("main")}.
std::string pattern_list(const std::vector<tern::acl::Glob>& patterns) {
  std::string out = "{";
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    out += (i ? ", " : "") + std::string("pattern(") + literal(patterns[i].pattern()) + ")";
  }
  return out + "}";
}

std::string resolved_command(const tern::acl::ResolvedCommand& command) {
  std::string out = "ResolvedCommand{";
  out += command.scope_id ? "std::uint64_t{" + std::to_string(*command.scope_id) + "}" : "std::nullopt";
  out += ", " + pattern_list(command.windows) + ", " + pattern_list(command.webviews) + ", ";
  if (command.context.kind == tern::acl::ExecutionContext::Kind::Local) {
    out += "ExecutionContext::local()";
  } else {
    // Any kind other than Local is written as remote and must carry a url, whose pattern text is
    // taken here.
    out += "ExecutionContext::remote(pattern(" + literal(command.context.url->pattern()) + "))";
  }
  return out + "}";
}

std::string resolved_scope(const tern::acl::ResolvedScope& scope) {
  return "ResolvedScope{" + scope_values(scope.allow) + ",\n        " + scope_values(scope.deny) + "}";
}

}  // namespace

// Writes one function per group, then make_permission_catalogue, which calls them. Both loops go
// over the same catalogue, so each function defined in the first is called once in the second.
std::string catalogue_source(const tern::acl::PermissionCatalogue& catalogue) {
  std::ostringstream out;
  out << kBanner << "#include \"host/context/acl_tables.hpp\"\n\n"
      << "#include <cstdint>\n#include <string>\n#include <vector>\n\n"
      << "namespace keplin::context {\nnamespace {\n\n"
      << "using tern::acl::Permission;\nusing tern::acl::PermissionManifest;\n"
      << "using tern::acl::PermissionSet;\nusing tern::acl::ScopeList;\nusing tern::acl::ScopeMap;\n"
      << "using tern::acl::ScopeNumber;\nusing tern::acl::ScopeValue;\n\n";
  for (const auto& [group_key, manifest] : catalogue) {
    out << "PermissionManifest " << function_name(group_key) << "() {\n"
        << "  PermissionManifest manifest;\n";
    if (manifest.default_set) {
      out << "  manifest.default_set = " << permission_set(*manifest.default_set) << ";\n";
    }
    for (const auto& [name, row] : manifest.permissions) {
      out << "  manifest.permissions.emplace(" << literal(name) << ", " << permission(row) << ");\n";
    }
    for (const auto& [name, set] : manifest.permission_sets) {
      out << "  manifest.permission_sets.emplace(" << literal(name) << ", " << permission_set(set) << ");\n";
    }
    if (manifest.global_scope_schema) {
      out << "  manifest.global_scope_schema = " << scope_value(*manifest.global_scope_schema) << ";\n";
    }
    out << "  return manifest;\n}\n\n";
  }
  out << "}  // namespace\n\n"
      << "tern::acl::PermissionCatalogue make_permission_catalogue() {\n"
      << "  tern::acl::PermissionCatalogue catalogue;\n";
  for (const auto& [group_key, manifest] : catalogue) {
    out << "  catalogue.emplace(" << literal(group_key) << ", " << function_name(group_key) << "());\n";
  }
  out << "  return catalogue;\n}\n\n}  // namespace keplin::context\n";
  return out.str();
}

std::string capability_source(const tern::acl::ResolvedCapabilitySet& capability) {
  std::ostringstream out;
  out << kBanner << "#include \"host/context/acl_tables.hpp\"\n\n"
      << "#include <cstdint>\n#include <cstdio>\n#include <cstdlib>\n#include <optional>\n"
      << "#include <string>\n#include <vector>\n\n"
      << "namespace keplin::context {\nnamespace {\n\n"
      << "using tern::acl::ExecutionContext;\nusing tern::acl::ResolvedCommand;\n"
      << "using tern::acl::ResolvedScope;\nusing tern::acl::ScopeList;\nusing tern::acl::ScopeMap;\n"
      << "using tern::acl::ScopeNumber;\nusing tern::acl::ScopeValue;\n\n"
      << "// The build step compiled every pattern once already, so a failure here means a broken\n"
      << "// program and nothing can go on.\n"
      << "tern::acl::Glob pattern(const char* text) {\n"
      << "  auto glob = tern::acl::Glob::compile(text);\n"
      << "  if (!glob) {\n"
      << "    std::fprintf(stderr, \"window pattern %s does not compile\\n\", text);\n"
      << "    std::abort();\n  }\n  return std::move(*glob);\n}\n\n"
      << "}  // namespace\n\n"
      << "tern::acl::ResolvedCapabilitySet make_resolved_capability() {\n"
      << "  tern::acl::ResolvedCapabilitySet set;\n";
  // Serves both command tables, with the member name pasted in as code. The vector type is spelled
  // out because emplace is a forwarding template and cannot deduce a type from a bare braced list.
  auto table = [&](const char* member, const auto& entries) {
    for (const auto& [key, commands] : entries) {
      out << "  set." << member << ".emplace(" << literal(key) << ", std::vector<ResolvedCommand>{";
      for (const auto& command : commands) out << "\n      " << resolved_command(command) << ",";
      out << "});\n";
    }
  };
  table("allowed", capability.allowed);
  table("denied", capability.denied);
  // Ids are printed unchanged, so a scope_id written into a command still equals the key written
  // here.
  for (const auto& [id, scope] : capability.command_scopes) {
    out << "  set.command_scopes.emplace(std::uint64_t{" << id << "}, " << resolved_scope(scope) << ");\n";
  }
  for (const auto& [group, scope] : capability.global_scopes) {
    out << "  set.global_scopes.emplace(" << literal(group) << ", " << resolved_scope(scope) << ");\n";
  }
  out << "  set.has_own_permissions = " << (capability.has_own_permissions ? "true" : "false")
      << ";\n  return set;\n}\n\n}  // namespace keplin::context\n";
  return out.str();
}

}  // namespace keplin::acl_gen
