#include "tern/gtk/rendering_choice.hpp"

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "tern/core/own_environment.hpp"

namespace tern::gtk {

namespace {

// The engine reads these itself: a value other than "0" disables or forces compositing.
// The first is the one that `settle_compositing` sets.
constexpr std::array<const char*, 2> engine_compositing_variables{"WEBKIT_DISABLE_COMPOSITING_MODE",
                                                                  "WEBKIT_FORCE_COMPOSITING_MODE"};

bool set_and_not_zero(const char* value) { return value != nullptr && std::strcmp(value, "0") != 0; }

/// Mesa reads a boolean variable as true for "1", "y", "yes" and "true", in any case.
bool mesa_true(const char* value) {
  if (value == nullptr) return false;
  std::string lowered(value);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered == "1" || lowered == "y" || lowered == "yes" || lowered == "true";
}

/// Whether the environment makes Mesa draw with its software renderer even where a GPU is present.
bool mesa_forced_to_software(const RenderingFacts& facts) {
  if (mesa_true(facts.environment("LIBGL_ALWAYS_SOFTWARE"))) return true;
  const char* driver = facts.environment("GALLIUM_DRIVER");
  return driver != nullptr && (std::string_view(driver) == "llvmpipe" || std::string_view(driver) == "softpipe");
}

}  // namespace

CompositingChoice choose_compositing(const RenderingFacts& facts) {
  for (const char* variable : engine_compositing_variables)
    if (set_and_not_zero(facts.environment(variable))) return CompositingChoice::engine_default;
  if (facts.render_nodes.empty() || mesa_forced_to_software(facts)) return CompositingChoice::never;
  return CompositingChoice::engine_default;
}

RenderingFacts rendering_facts() {
  RenderingFacts facts{{}, [](const char* name) { return std::getenv(name); }};
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with("renderD")) facts.render_nodes.push_back(std::move(name));
  }
  return facts;
}

CompositingChoice settle_compositing() {
  const auto choice = choose_compositing(rendering_facts());
  if (choice == CompositingChoice::never) set_own_variable(engine_compositing_variables[0], "1");
  return choice;
}

void apply_compositing_choice(WebKitSettings* settings, CompositingChoice choice) {
  if (choice == CompositingChoice::never)
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace tern::gtk
