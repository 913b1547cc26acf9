/*
 * Checks parsing, printing and ordering of versions through the public type alone. Accepted texts
 * must come back unchanged from `to_string`, and the refused ones each break a rule of the grammar
 * or overflow a number.
 */
#include "tern/core/semver.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tern {
namespace {

TEST(SemVerTest, ParsesAPlainRelease) {
  const auto v = SemVer::parse("1.0.1");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major, 1u);
  EXPECT_EQ(v->minor, 0u);
  EXPECT_EQ(v->patch, 1u);
  EXPECT_TRUE(v->pre_release.empty());
  EXPECT_TRUE(v->build.empty());
  EXPECT_EQ(*v, (SemVer{1, 0, 1, "", ""}));
  EXPECT_EQ(v->to_string(), "1.0.1");
}

TEST(SemVerTest, KeepsPreReleaseAndBuild) {
  // The dash in `5-a` lies behind the plus sign, so it belongs to the build.
  const auto v = SemVer::parse("2.10.0-rc.1+build.5-a");
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, (SemVer{2, 10, 0, "rc.1", "build.5-a"}));
  EXPECT_EQ(v->to_string(), "2.10.0-rc.1+build.5-a");
}

TEST(SemVerTest, RefusesWhatIsNotAVersion) {
  for (const char* text :
       {"", "1", "1.0", "1.0.1.2", "01.0.1", "1.00.1", "1.0.01", "1.0.1-", "1.0.1+", "1.0.1-rc..1", "1.0.1-01",
        "1.0.1-rc_1", "1.0.1+b@d", "v1.0.1", " 1.0.1", "1.-0.1", "1.0.99999999999999999999", "1.0.x"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(SemVer::parse(text));
  }
  // `0` by itself has no leading zero, and build identifiers may have them, unlike numeric
  // pre-release ones.
  EXPECT_TRUE(SemVer::parse("1.0.1-0.3.7"));
  EXPECT_TRUE(SemVer::parse("1.0.1+001"));
}

TEST(SemVerTest, OrdersByPrecedence) {
  // Each neighbouring pair is compared both ways. `beta.2` before `beta.11` and `2.0.0` before
  // `10.0.0` would fail if numbers were compared as text.
  const std::vector<const char*> ascending{"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                                           "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                                           "1.0.0-rc.1",  "1.0.0",         "1.0.1",
                                           "1.1.0",       "2.0.0",         "10.0.0"};
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    SCOPED_TRACE(std::string(ascending[i]) + " < " + ascending[i + 1]);
    EXPECT_LT(*SemVer::parse(ascending[i]), *SemVer::parse(ascending[i + 1]));
    EXPECT_GT(*SemVer::parse(ascending[i + 1]), *SemVer::parse(ascending[i]));
  }
  EXPECT_NE(*SemVer::parse("1.0.1+a"), *SemVer::parse("1.0.1"));
}

}  // namespace
}  // namespace tern
