// What the fuzz targets share: a property check that stops the run on the input that broke it, and
// quiet logging (the readers' warning lines would cost more than the reading).
#pragma once

#include "engine/core/log.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzzcheck {

// A broken property is a crash for libFuzzer: it keeps the input and names the property.
inline void Check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: property broken: %s\n", property);
  std::abort();
}

inline bool OneLine(std::string_view text) {
  return !text.empty() && text.find('\n') == std::string_view::npos &&
         text.find('\r') == std::string_view::npos;
}

inline void QuietLog() {
  engine::Log::Get().SetStderr(false);
}

}  // namespace fuzzcheck
