// PNG files from pixels in memory (the developer panel's picture export, screenshots), encoded by
// stb_image_write and written so that a file of that name is replaced whole or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct PngImage {
  int width = 0;
  int height = 0;
  int channels = 4;  // 3 (RGB) or 4 (RGBA), 8 bits each
  const uint8_t* pixels = nullptr;
  int strideBytes = 0;    // bytes from one row to the next; 0: width * channels
  bool bottomUp = false;  // rows stored bottom first, as glReadPixels gives them
};

// False, with the reason in `error`, for an image that doesn't describe pixels or fails to encode.
bool EncodePng(const PngImage& image, std::vector<uint8_t>* out, std::string* error);
// Encodes and writes to a temporary file beside `path`, then renames it over `path`.
bool WritePng(const std::string& path, const PngImage& image, std::string* error);

}  // namespace platform
