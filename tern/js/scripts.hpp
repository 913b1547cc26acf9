#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tern::js {

/// The bridge bootstrap with the invoke key and the window label written in as JSON strings;
/// it defines `window.__BRIDGE_INTERNALS__`, which every other script here calls through.
std::string bootstrap(std::string_view invoke_key, std::string_view window_label = "main");

/// The five global page-side API scripts in the order they must run: core, dialog, fs, opener,
/// shell. The core script creates `window.__BRIDGE__`; the other four add their group to it.
std::span<const std::string_view> global_api_scripts();

/// The command groups' init scripts, each for the top-level frame only.
extern const std::string_view opener_init;
extern const std::string_view shell_init;
extern const std::string_view dialog_init;

}  // namespace tern::js
