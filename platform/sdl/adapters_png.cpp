// PNG encoding with stb_image_write (its implementation lives here, with static linkage so another
// user of the header elsewhere in the program can't clash with it).
#include "platform/sdl/adapters_png.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stb/stb_image_write.h>
#include <unistd.h>

namespace platform {

namespace {

// Pixels become PNG bytes in memory, and the bytes become a file by way of a temporary one.
// WritePng runs EncodePng to its end before it opens anything, so a bad image leaves the disk
// untouched. Failures return through Fail, which stores the reason if the caller gave a place for
// it.
bool Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// `context` is the output vector handed to the encoder. Bytes go on its end, which is why
// EncodePng clears it first.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool EncodePng(const PngImage& image, std::vector<uint8_t>* out, std::string* error) {
  // The size limit keeps the int arithmetic in range: the widest row is 16384 * 4 = 65536 bytes.
  if (!image.pixels || image.width <= 0 || image.height <= 0 || image.width > 16384 || image.height > 16384)
    return Fail(error, "PNG: no picture to encode (" + std::to_string(image.width) + "x" +
                           std::to_string(image.height) + ")");
  if (image.channels != 3 && image.channels != 4)
    return Fail(error, "PNG: " + std::to_string(image.channels) + " channels; 3 or 4 are supported");
  const int row = image.width * image.channels;
  const int stride = image.strideBytes == 0 ? row : image.strideBytes;
  if (stride < row) return Fail(error, "PNG: a row is longer than the stride");
  // Rows are gathered top-down and packed, the layout the encoder reads.
  std::vector<uint8_t> packed(static_cast<size_t>(row) * static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    // For 3 rows stored bottom first, y = 0 reads row 2 and y = 2 reads row 0.
    const int from = image.bottomUp ? image.height - 1 - y : y;
    std::memcpy(packed.data() + static_cast<size_t>(row) * static_cast<size_t>(y),
                image.pixels + static_cast<size_t>(stride) * static_cast<size_t>(from),
                static_cast<size_t>(row));
  }
  out->clear();
  if (!stbi_write_png_to_func(Append, out, image.width, image.height, image.channels, packed.data(), row))
    return Fail(error, "PNG: encoding failed");
  return true;
}

bool WritePng(const std::string& path, const PngImage& image, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!EncodePng(image, &bytes, error)) return false;
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return Fail(error, "PNG: cannot write '" + path + "'");
  // The order matters: stdio's buffer goes to the kernel, then to the disk, all before the rename
  // gives the data its final name.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0 &&
                       fsync(fileno(f)) == 0;
  // Closed even after a failed write, so the handle doesn't leak.
  const bool closed = std::fclose(f) == 0;
  std::error_code ec;
  if (!written || !closed) {
    std::filesystem::remove(temp, ec);
    return Fail(error, "PNG: writing '" + path + "' failed");
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return Fail(error, "PNG: cannot replace '" + path + "'");
  }
  return true;
}

}  // namespace platform
