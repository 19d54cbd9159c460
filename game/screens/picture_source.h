// The render-to-image hook of the developer panel's picture export: renders a camera once into an
// off-screen image and reads it back. The desktop renderer supplies one, bound in the project container;
// headless runs have none, and the export then fails with its error line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Camera;
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width x height pixels of 4 bytes, the top row first
};

class PictureSource {
 public:
  virtual ~PictureSource() = default;
  // Renders `camera` into `out`. False, with `error` saying why, when it cannot.
  virtual bool Capture(const engine::Camera& camera, Picture& out, std::string* error) = 0;
};
