/*
 * Builds the application's configuration and package record, each as a fresh value per call. Both
 * take their name and version from the same two constants, so they agree.
 */
#include "host/context/keplin_config.hpp"

#include <stdexcept>

namespace keplin::context {

namespace {

constexpr const char* product_name = "keplin";
// Must stay a valid semantic version, or make_package_info throws.
constexpr const char* version_text = "1.0.1";

// Starts from a default window. The initial 800 by 600 lies within the limits, 450 to 1000 wide
// and 500 to 900 high, and should stay there when either changes.
tern::WindowConfig main_window() {
  tern::WindowConfig window;
  window.label = "main";
  window.url = "index.html";
  window.title = "Keplin";
  window.width = 800;
  window.height = 600;
  window.min_width = 450;
  window.min_height = 500;
  window.max_width = 1000;
  window.max_height = 900;
  return window;
}

}  // namespace

tern::Config make_config() {
  tern::Config config;
  config.product_name = product_name;
  config.version = version_text;
  config.identifier = KEPLIN_IDENTIFIER;
  config.app.windows = {main_window()};
  config.app.global_bridge = true;
  config.build.frontend_dist = "../src";
  config.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                         "icons/icon.ico"};
  config.bundle.android.min_sdk_version = 24;
  return config;
}

tern::PackageInfo make_package_info() {
  const auto version = tern::SemVer::parse(version_text);
  // A constant that always parses; a failure here is a broken build, not a run-time condition.
  if (!version) throw std::logic_error("the application version is not a semantic version");
  return {
      .name = product_name,
      .version = *version,
      .authors = "Varnholt",
      .description = "ログインやオーソライズするためのアカウント情報を管理するアプリケーションです。",
      .build_unit_name = "Keplin",
  };
}

}  // namespace keplin::context
