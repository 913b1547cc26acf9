#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tern/core/window_config.hpp"

namespace tern {

/// What the shell adds to the page's responses and which files the page may fetch as assets.
struct SecurityConfig {
  std::optional<std::string> csp;
  std::optional<std::string> dev_csp;
  std::map<std::string, std::string, std::less<>> headers;
  std::vector<std::string> asset_scope;
  std::vector<std::string> capabilities;
  bool operator==(const SecurityConfig&) const = default;
};

/// A tray icon that the shell would create at start-up.
struct TrayIconConfig {
  std::string icon_path;
  std::optional<std::string> tooltip;
  bool operator==(const TrayIconConfig&) const = default;
};

struct AppConfig {
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  std::optional<TrayIconConfig> tray_icon;
  bool private_platform_api = false;
  /// Puts the global page-side API scripts into the context, which create `window.__BRIDGE__`.
  bool global_bridge = false;
  bool gtk_app_id = false;
  bool operator==(const AppConfig&) const = default;
};

struct BuildConfig {
  /// Relative to the folder of the configuration.
  std::string frontend_dist;
  std::optional<std::string> dev_url;
  std::optional<std::string> before_build_command;
  std::vector<std::string> features;
  bool operator==(const BuildConfig&) const = default;
};

struct LinuxRpmBundle {
  std::string release = "1";
  std::uint32_t epoch = 0;
  bool operator==(const LinuxRpmBundle&) const = default;
};

struct DiskImageLayout {
  LogicalSize window_size{660, 400};
  LogicalPosition app_position{180, 170};
  LogicalPosition application_folder_position{480, 170};
  bool operator==(const DiskImageLayout&) const = default;
};

struct MacOsBundle {
  std::string minimum_system_version = "10.13";
  DiskImageLayout disk_image;
  bool operator==(const MacOsBundle&) const = default;
};

struct IosBundle {
  std::string minimum_system_version = "14.0";
  bool operator==(const IosBundle&) const = default;
};

struct AndroidBundle {
  std::uint32_t min_sdk_version = 24;
  bool operator==(const AndroidBundle&) const = default;
};

struct BundleConfig {
  /// Relative to the folder of the configuration.
  std::vector<std::string> icons;
  LinuxRpmBundle rpm;
  MacOsBundle macos;
  IosBundle ios;
  AndroidBundle android;
  bool operator==(const BundleConfig&) const = default;
};

/// Command-group name to that group's settings value.
using PluginSettings = std::map<std::string, nlohmann::json, std::less<>>;

/// The build-time description of the application that the shell reads at start-up.
struct Config {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::optional<std::string> main_binary_name;
  std::optional<std::string> publisher;
  AppConfig app;
  BuildConfig build;
  BundleConfig bundle;
  PluginSettings plugins;

  /// The window configuration with the given label, or null.
  const WindowConfig* window(std::string_view label) const;
  /// The settings entry of a command group, or null when the group has none.
  const nlohmann::json* plugin_settings(std::string_view group) const;

  bool operator==(const Config&) const = default;
};

}  // namespace tern
