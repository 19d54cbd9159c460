// The PNG writer: a real PNG (signature, header, pixels decoded back), rows bottom-up as GL reads them,
// replacing an existing file whole, and a clear error for what it can't do.
#include "platform/sdl/adapters_png.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include "tests/support/temp_dir.h"

#include <stb/stb_image.h>

namespace {

// Reads through the stream buffer, so whitespace bytes aren't skipped. A file that won't open
// gives an empty vector, which the callers' size or pixel checks then reject.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// PNG stores its numbers most significant byte first: 00 00 00 03 reads as 3. The caller must make
// sure that at + 3 lies inside the vector.
uint32_t BigEndian(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// Decodes `bytes`; rows top first, `channels` per pixel.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& bytes, int channels, int* w, int* h) {
  // Receives the file's own channel count. The pixels are converted to `channels` whatever the
  // file holds, so the colour type has to be checked in the header instead.
  int n = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), w, h, &n, channels);
  // Data that doesn't decode gives an empty vector, which can't equal the expected pixels.
  if (!pixels) return {};
  std::vector<uint8_t> out(
      pixels, pixels + static_cast<size_t>(*w) * static_cast<size_t>(*h) * static_cast<size_t>(channels));
  stbi_image_free(pixels);
  return out;
}

TEST(Png, WritesARealPngOfThePixels) {
  TempDir dir;
  // 3 x 2 RGBA, every byte different.
  std::vector<uint8_t> rgba(3 * 2 * 4);
  // The values run from 1 to 231 without wrapping, so a swapped channel, pixel or row shows up.
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(10 * i + 1);
  platform::PngImage image{3, 2, 4, rgba.data(), 0, false};
  std::string error;
  ASSERT_TRUE(platform::WritePng(dir.File("0.png"), image, &error)) << error;

  const std::vector<uint8_t> file = ReadAll(dir.File("0.png"));
  // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, checksum 4). The
  // fixed offsets below need them present, hence an assertion that ends the test.
  ASSERT_GT(file.size(), 33u);
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(signature, signature + 8, file.begin()));
  EXPECT_EQ(std::string(file.begin() + 12, file.begin() + 16), "IHDR");
  EXPECT_EQ(BigEndian(file, 16), 3u);  // width
  EXPECT_EQ(BigEndian(file, 20), 2u);  // height
  EXPECT_EQ(file[24], 8);              // bits per channel
  EXPECT_EQ(file[25], 6);              // RGBA
  // IEND carries no data, so its type sits just before the final 4-byte checksum.
  EXPECT_EQ(std::string(file.end() - 8, file.end() - 4), "IEND");
  int w = 0, h = 0;
  EXPECT_EQ(Decode(file, 4, &w, &h), rgba);
  EXPECT_FALSE(std::filesystem::exists(dir.File("0.png.tmp")));
}

TEST(Png, BottomUpRowsAndPaddedRowsComeOutTopDown) {
  // 2 x 3 RGB with 2 bytes of padding per row; stored bottom row first.
  const int w = 2, h = 3, stride = 8;
  // The padding is 0xEE (238) while the largest pixel byte is 2 * 50 + 5 = 105, so padding that
  // leaks into the picture is recognisable.
  std::vector<uint8_t> stored(static_cast<size_t>(stride * h), 0xEE);
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < w * 3; ++i)
      stored[static_cast<size_t>(y * stride + i)] = static_cast<uint8_t>(y * 50 + i);
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(platform::EncodePng({w, h, 3, stored.data(), stride, true}, &bytes, &error)) << error;
  int dw = 0, dh = 0;
  const std::vector<uint8_t> top = Decode(bytes, 3, &dw, &dh);
  // The sizes are asserted first because the loop below indexes the decoded rows by them.
  ASSERT_EQ(dw, w);
  ASSERT_EQ(dh, h);
  // Decoded row 0 must be stored row 2, with bytes 100 to 105, and decoded row 2 must be stored
  // row 0, with bytes 0 to 5.
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < w * 3; ++i)
      EXPECT_EQ(top[static_cast<size_t>(y * w * 3 + i)], static_cast<uint8_t>((h - 1 - y) * 50 + i));
}

TEST(Png, ReplacesAFileWholeAndReportsWhatItCannotDo) {
  TempDir dir;
  const std::string path = dir.File("1.png");
  std::vector<uint8_t> big(64 * 64 * 4, 200), small(4, 7);
  std::string error;
  ASSERT_TRUE(platform::WritePng(path, {64, 64, 4, big.data(), 0, false}, &error));
  ASSERT_TRUE(platform::WritePng(path, {1, 1, 4, small.data(), 0, false}, &error));
  int w = 0, h = 0;
  EXPECT_EQ(Decode(ReadAll(path), 4, &w, &h), small);

  struct Case {
    std::string path;
    platform::PngImage image;
    const char* says;
  };
  // Each case has one thing wrong. In the last, two RGBA pixels need 8 bytes a row but the stride
  // gives 4.
  const Case cases[] = {
      {dir.File("no/such/folder/2.png"), {1, 1, 4, small.data(), 0, false}, "cannot write"},
      {dir.File("3.png"), {0, 1, 4, small.data(), 0, false}, "no picture"},
      {dir.File("4.png"), {1, 1, 4, nullptr, 0, false}, "no picture"},
      {dir.File("5.png"), {1, 1, 2, small.data(), 0, false}, "3 or 4"},
      {dir.File("6.png"), {2, 1, 4, small.data(), 4, false}, "stride"},
  };
  for (const Case& c : cases) {
    // Without this, a message left by the case before could satisfy the search.
    error.clear();
    EXPECT_FALSE(platform::WritePng(c.path, c.image, &error)) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(c.path));
  }
}

}  // namespace
