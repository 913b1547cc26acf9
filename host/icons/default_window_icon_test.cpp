/*
 * Checks the icon data built into the program against the image files in the icon folder, and
 * checks those files themselves. The pixel test decodes the PNG with GdkPixbuf and compares it
 * byte by byte with the array behind default_window_icon(). The other tests stay with the files:
 * PNG sizes are read through GdkPixbuf, the ICO and ICNS containers through their raw header
 * bytes.
 */
#include "host/icons/default_window_icon.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/assets/folder_files_test_support.hpp"
#include "tern/core/glib_ptr.hpp"

namespace keplin {
namespace {

std::string icon_file(const char* name) { return std::string(KEPLIN_ICONS_DIR) + "/" + name; }

TEST(DefaultWindowIconTest, Is32By32Rgba) {
  const tern::Icon icon = default_window_icon();
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  EXPECT_EQ(icon.size, 4096u);
  ASSERT_NE(icon.rgba, nullptr);
  // Referred to, not copied: every call hands out the same bytes.
  EXPECT_EQ(default_window_icon().rgba, icon.rgba);
}

TEST(DefaultWindowIconTest, HoldsThePixelsOfTheImage) {
  tern::GErrorOut error;
  tern::GObjectPtr<GdkPixbuf> image(gdk_pixbuf_new_from_file(icon_file("32x32.png").c_str(), error.out()));
  ASSERT_TRUE(image) << error.message();
  // Without alpha the pixbuf would hold 3 bytes per pixel, and the 32 * 4 bytes read per row below
  // would not line up with the icon.
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(image.get()));
  const tern::Icon icon = default_window_icon();
  const int stride = gdk_pixbuf_get_rowstride(image.get());
  const guint8* pixels = gdk_pixbuf_read_pixels(image.get());
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32 * 4; ++x) {
      // The icon's rows are packed at 128 bytes, while the pixbuf's rows start every `stride`
      // bytes, so the two need separate offsets.
      ASSERT_EQ(icon.rgba[y * 32 * 4 + x], pixels[y * stride + x]) << "row " << y << " byte " << x;
    }
  }
  // The middle of the tile is the brand colour or the white symbol, opaque; a corner is clear.
  const std::uint8_t* centre_left = icon.rgba + (16 * 32 + 3) * 4;
  // This is row 16, column 3, at byte offset (16 * 32 + 3) * 4 = 2060.
  EXPECT_EQ(centre_left[0], 0x00);
  EXPECT_EQ(centre_left[1], 0x99);
  EXPECT_EQ(centre_left[2], 0x8a);
  EXPECT_EQ(centre_left[3], 0xff);
  EXPECT_EQ(icon.rgba[3], 0);
}

TEST(IconSetTest, ImagesHaveTheirSizes) {
  const std::pair<const char*, int> images[] = {{"32x32.png", 32}, {"128x128.png", 128}, {"128x128@2x.png", 256}};
  for (const auto& [name, pixels] : images) {
    SCOPED_TRACE(name);
    tern::GErrorOut error;
    tern::GObjectPtr<GdkPixbuf> image(gdk_pixbuf_new_from_file(icon_file(name).c_str(), error.out()));
    ASSERT_TRUE(image) << error.message();
    EXPECT_EQ(gdk_pixbuf_get_width(image.get()), pixels);
    EXPECT_EQ(gdk_pixbuf_get_height(image.get()), pixels);
  }
}

// Reads four bytes, highest first, so 00 00 01 00 gives 256. The caller must make sure that `at +
// 3` lies inside the vector.
std::uint32_t big_endian(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
         bytes[at + 3];
}

TEST(IconSetTest, ContainerFilesAreWellFormed) {
  const auto ico = testing::read_bytes(icon_file("icon.ico"));
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(ico[0] | ico[1] << 8, 0);  // reserved
  EXPECT_EQ(ico[2] | ico[3] << 8, 1);  // icon, not cursor
  EXPECT_GE(ico[4] | ico[5] << 8, 1);

  // Every entry's length must land exactly on the next one, and the last on the end of the file.
  const auto icns = testing::read_bytes(icon_file("icon.icns"));
  ASSERT_GE(icns.size(), 8u);
  EXPECT_EQ(std::string(icns.begin(), icns.begin() + 4), "icns");
  EXPECT_EQ(big_endian(icns, 4), icns.size());
  std::size_t at = 8;
  int entries = 0;
  while (at + 8 <= icns.size()) {
    const std::uint32_t length = big_endian(icns, at + 4);
    // The length counts the entry's own 8 header bytes. The check also keeps a length of 0 from
    // holding `at` in place forever.
    ASSERT_GE(length, 8u);
    // A PNG signature starts with one non-letter byte, so its letters sit at 9 to 11, counted from
    // the entry's start.
    EXPECT_EQ(std::vector<std::uint8_t>(icns.begin() + at + 9, icns.begin() + at + 12),
              (std::vector<std::uint8_t>{'P', 'N', 'G'}));
    at += length;
    ++entries;
  }
  EXPECT_EQ(at, icns.size());
  EXPECT_GT(entries, 0);
}

}  // namespace
}  // namespace keplin
