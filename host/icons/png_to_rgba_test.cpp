/*
 * Runs the PNG_TO_RGBA program on small images and checks the C++ source it writes. A test makes
 * its PNG with write_png(), passes it to run() with a width and height, and reads the numbers of
 * the generated array back through generated_bytes(). The fixture's folder ties these steps
 * together: it holds both in.png and out.cpp, and is removed after each test.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tern/core/glib_ptr.hpp"

namespace {

namespace fs = std::filesystem;

class PngToRgbaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("png_to_rgba_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // An image whose every byte is distinct, so a misplaced or dropped byte shows.
  std::string write_png(int width, int height, bool alpha) {
    tern::GObjectPtr<GdkPixbuf> image(gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height));
    const int channels = alpha ? 4 : 3;
    guint8* pixels = gdk_pixbuf_get_pixels(image.get());
    const int stride = gdk_pixbuf_get_rowstride(image.get());
    // Row 1 starts at 41, so the bytes stay distinct only while a row has at most 40 of them and
    // the values stay below 256.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width * channels; ++x) pixels[y * stride + x] = static_cast<guint8>(y * 40 + x + 1);
    const auto path = (dir_ / "in.png").string();
    tern::GErrorOut error;
    EXPECT_TRUE(gdk_pixbuf_save(image.get(), path.c_str(), "png", error.out(), nullptr)) << error.message();
    return path;
  }

  int run(const std::string& png, int width, int height) {
    const std::string command = std::string("'") + PNG_TO_RGBA + "' '" + png + "' '" + out_path() +
                                "' header.hpp ns::icon " + std::to_string(width) + " " + std::to_string(height) +
                                " 2>/dev/null";
    const int status = std::system(command.c_str());
    // A command that did not exit normally gives -1, so a crash cannot pass for the 0 of success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string out_path() const { return (dir_ / "out.cpp").string(); }

  std::string generated_source() const {
    std::ifstream in(out_path());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::vector<int> generated_bytes() const {
    const std::string source = generated_source();
    // Only the text between the first "= {" and the next "};" is searched, which keeps digits
    // elsewhere in the source out. The numbers must be decimal: 0x1f would be read as 0 and 1.
    const auto open = source.find("= {"), close = source.find("};", open);
    std::vector<int> bytes;
    const std::string list = source.substr(open + 3, close - open - 3);
    const std::regex number("[0-9]+");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), number); it != std::sregex_iterator(); ++it)
      bytes.push_back(std::stoi(it->str()));
    return bytes;
  }

  fs::path dir_;
};

TEST_F(PngToRgbaTest, PaddedRgbRowsBecomePackedOpaqueRgba) {
  // Three RGB pixels take 9 bytes, which GdkPixbuf pads to a multiple of 4. A converter that
  // ignored the padding would shift the second row, which has to start at 41.
  ASSERT_EQ(run(write_png(3, 2, false), 3, 2), 0);
  const std::vector<int> expected{1,  2,  3,  255, 4,  5,  6,  255, 7,  8,  9,  255,
                                  41, 42, 43, 255, 44, 45, 46, 255, 47, 48, 49, 255};
  EXPECT_EQ(generated_bytes(), expected);
  const std::string source = generated_source();
  EXPECT_NE(source.find("tern::Icon ns::icon() {"), std::string::npos);
  EXPECT_NE(source.find("tern::Icon{rgba, sizeof rgba, 3u, 2u}"), std::string::npos);
}

TEST_F(PngToRgbaTest, RgbaKeepsItsAlpha) {
  ASSERT_EQ(run(write_png(2, 1, true), 2, 1), 0);
  EXPECT_EQ(generated_bytes(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(PngToRgbaTest, RefusesAnImageOfAnotherSizeOrNone) {
  EXPECT_NE(run(write_png(3, 2, true), 32, 32), 0);
  // TearDown has removed what earlier tests wrote, so a file found here could only come from this
  // run.
  EXPECT_FALSE(fs::exists(out_path()));
  EXPECT_NE(run((dir_ / "missing.png").string(), 32, 32), 0);
}

}  // namespace
