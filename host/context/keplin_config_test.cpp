/*
 * Pins the values that make_config and make_package_info return, both those set there and several
 * that come from the framework's defaults, so a changed default fails here too. Each test builds
 * its own objects, and the tests can run in any order.
 */
#include "host/context/keplin_config.hpp"

#include <gtest/gtest.h>

namespace keplin::context {
namespace {

TEST(KeplinConfigTest, IdentityAndOneMainWindow) {
  const tern::Config config = make_config();
  EXPECT_EQ(config.product_name, "keplin");
  EXPECT_EQ(config.version, "1.0.1");
  EXPECT_EQ(config.identifier, "com.tolvi.keplin");
  // ASSERT ends the test here on a wrong count, since front() below needs an element.
  ASSERT_EQ(config.app.windows.size(), 1u);
  const tern::WindowConfig* main = config.window("main");
  // Compares addresses: the lookup must return the stored window itself, and a match also rules
  // out null before main is dereferenced below.
  ASSERT_EQ(main, &config.app.windows.front());
  EXPECT_EQ(config.window("other"), nullptr);
  EXPECT_TRUE(main->create);
  EXPECT_EQ(main->url, "index.html");
  EXPECT_EQ(main->title, "Keplin");
  EXPECT_EQ(main->width, 800);
  EXPECT_EQ(main->height, 600);
  EXPECT_EQ(main->min_width, 450);
  EXPECT_EQ(main->min_height, 500);
  EXPECT_EQ(main->max_width, 1000);
  EXPECT_EQ(main->max_height, 900);
}

TEST(KeplinConfigTest, DiffersFromDefaultWindowOnlyInTitleAndLimits) {
  // The window is copied before the temporary config is destroyed at the end of this statement.
  tern::WindowConfig main = *make_config().window("main");
  main.title = tern::WindowConfig{}.title;
  main.min_width = main.min_height = main.max_width = main.max_height = std::nullopt;
  // Label, url, width and height were not reset, so this holds only while the values main_window
  // gives them equal the defaults.
  EXPECT_EQ(main, tern::WindowConfig{});
}

TEST(KeplinConfigTest, BridgeOnNoPolicyNoPluginSettings) {
  const tern::Config config = make_config();
  EXPECT_FALSE(config.app.private_platform_api);
  EXPECT_TRUE(config.app.global_bridge);
  EXPECT_FALSE(config.app.gtk_app_id);
  EXPECT_FALSE(config.app.security.csp);
  EXPECT_FALSE(config.app.security.dev_csp);
  EXPECT_FALSE(config.app.tray_icon);
  for (const char* group : {"opener", "shell", "dialog", "fs"}) EXPECT_EQ(config.plugin_settings(group), nullptr);
  EXPECT_TRUE(config.plugins.empty());
}

TEST(KeplinConfigTest, BuildAndBundleSections) {
  const tern::Config config = make_config();
  EXPECT_EQ(config.build.frontend_dist, "../src");
  EXPECT_FALSE(config.build.dev_url);
  EXPECT_EQ(config.bundle.icons,
            (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                                      "icons/icon.ico"}));
  // make_config sets neither this nor the macOS and iOS values below, so these lines check
  // defaults.
  EXPECT_EQ(config.bundle.rpm.release, "1");
  EXPECT_EQ(config.bundle.macos.minimum_system_version, "10.13");
  EXPECT_EQ(config.bundle.macos.disk_image.window_size, (tern::LogicalSize{660, 400}));
  EXPECT_EQ(config.bundle.macos.disk_image.app_position, (tern::LogicalPosition{180, 170}));
  EXPECT_EQ(config.bundle.macos.disk_image.application_folder_position, (tern::LogicalPosition{480, 170}));
  EXPECT_EQ(config.bundle.ios.minimum_system_version, "14.0");
  EXPECT_EQ(config.bundle.android.min_sdk_version, 24u);
}

TEST(KeplinConfigTest, PackageInfo) {
  const tern::PackageInfo info = make_package_info();
  EXPECT_EQ(info.name, make_config().product_name);
  EXPECT_EQ(info.version, (tern::SemVer{1, 0, 1, "", ""}));
  EXPECT_EQ(info.version.to_string(), make_config().version);
  EXPECT_EQ(info.authors, "Varnholt");
  // size() counts bytes: 39 characters of three UTF-8 bytes each make 117, so text compiled in
  // another encoding would show up here.
  EXPECT_EQ(info.description.size(), 117u);
  EXPECT_EQ(info.description, "ログインやオーソライズするためのアカウント情報を管理するアプリケーションです。");
  EXPECT_EQ(info.build_unit_name, "Keplin");
}

// Would fail if a call left behind state that changed the next result.
TEST(KeplinConfigTest, TwoBuildsAreEqual) {
  EXPECT_EQ(make_config(), make_config());
  EXPECT_EQ(make_package_info(), make_package_info());
}

}  // namespace
}  // namespace keplin::context
