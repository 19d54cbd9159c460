// WebPlatform: window.open, navigator.vibrate and navigator.onLine.
#include "platform/web/web_platform.h"

#include "engine/core/log.h"

#include <emscripten/emscripten.h>

#include <algorithm>

namespace platform::web {

namespace {

// With "noopener" window.open answers null even when the tab opened: only a throw counts as refused.
// The JavaScript in EM_JS is left as written (the formatter would split its === and !==).
// clang-format off
EM_JS(int, web_open_url, (const char* url), {
  try {
    window.open(UTF8ToString(url), '_blank', 'noopener');
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on

// clang-format off
EM_JS(int, web_has_vibrator, (), { return typeof navigator.vibrate === 'function' ? 1 : 0; });
// clang-format on

// `pattern` points at `count` 32-bit lengths (ms); a count of 0 stops the buzz.
// clang-format off
EM_JS(void, web_vibrate, (const uint32_t* pattern, int count), {
  if (typeof navigator.vibrate !== 'function') return;
  try {
    navigator.vibrate(count === 0 ? 0 : Array.from(HEAPU32.subarray(pattern >> 2, (pattern >> 2) + count)));
  } catch (e) {
  }
});
// clang-format on

// clang-format off
EM_JS(int, web_online, (), { return navigator.onLine === false ? 0 : 1; });
// clang-format on

}  // namespace

bool WebPlatform::OpenURL(const std::string& url) {
  if (url.empty()) return false;
  if (!web_open_url(url.c_str())) {
    engine::Log::Get().Warning("could not open a link: the browser refused a new tab");
    return false;
  }
  return true;
}

bool WebPlatform::HasVibrator() const {
  return web_has_vibrator() != 0;
}

void WebPlatform::Vibrate(int64_t milliseconds) {
  if (milliseconds <= 0) return;
  const uint32_t ms = static_cast<uint32_t>(std::min<int64_t>(milliseconds, kLongestPattern));
  web_vibrate(&ms, 1);
}

std::vector<uint32_t> WebPlatform::BrowserPattern(const std::vector<int64_t>& pattern, int32_t repeat) {
  std::vector<uint32_t> out;
  if (pattern.empty()) return out;
  out.push_back(0);  // the browser's pattern buzzes first: a zero buzz, then Android's leading wait
  int64_t total = 0;
  auto add = [&](int64_t v) {
    const int64_t ms = std::clamp<int64_t>(v, 0, kLongestPattern);
    out.push_back(static_cast<uint32_t>(ms));
    total += ms;
  };
  for (int64_t v : pattern) add(v);
  if (repeat >= 0 && static_cast<size_t>(repeat) < pattern.size()) {
    int64_t loop = 0;
    for (size_t i = static_cast<size_t>(repeat); i < pattern.size(); ++i)
      loop += std::max<int64_t>(0, pattern[i]);
    // Played again only when the loop keeps buzzes on buzz places (an even length); else once.
    const size_t loopLength = pattern.size() - static_cast<size_t>(repeat);
    while (loop > 0 && loopLength % 2 == 0 && total < kLongestPattern)
      for (size_t i = static_cast<size_t>(repeat); i < pattern.size() && total < kLongestPattern; ++i)
        add(pattern[i]);
  }
  return out;
}

void WebPlatform::Vibrate(const std::vector<int64_t>& pattern, int32_t repeat) {
  const std::vector<uint32_t> browser = BrowserPattern(pattern, repeat);
  if (browser.empty()) return;
  web_vibrate(browser.data(), static_cast<int>(browser.size()));
}

void WebPlatform::CancelVibration() {
  web_vibrate(nullptr, 0);
}

engine::Reachability WebPlatform::InternetReachability() const {
  return web_online() ? engine::Reachability::ViaLocalAreaNetwork : engine::Reachability::NotReachable;
}

}  // namespace platform::web
