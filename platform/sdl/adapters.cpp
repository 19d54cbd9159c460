// DesktopPlatform: SDL's URL opener, haptics and preference path; reachability from /proc.
#include "platform/sdl/adapters.h"

#include "engine/core/log.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// Create fills in the opener, rumble and clock that the options leave empty, so later calls use
// them without a check. A vibration pattern runs as a small state machine: Vibrate loads it,
// StartSegment applies one entry and sets its end time, and Update steps past the entries whose
// time is over. Reachability scans the IPv4 and IPv6 route tables through ForEachLineFields and
// keeps the answer for a while. The haptic device opens lazily, so Available has to run before
// Play can make it rumble.
class SdlRumble : public Rumble {
 public:
  // The device closes before its subsystem quits. The two are tracked apart because the subsystem
  // can be up with no usable device.
  ~SdlRumble() override {
    if (haptic_) SDL_HapticClose(haptic_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  }

  // One attempt is made per object and its outcome is kept, so a device plugged in later goes
  // unnoticed.
  bool Available() override {
    if (tried_) return haptic_ != nullptr;
    tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return false;
    initialised_ = true;
    for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
      SDL_Haptic* h = SDL_HapticOpen(i);
      if (!h) continue;
      // A device that opens but can't rumble is closed again and the search goes on; the first one
      // kept ends the loop through its condition.
      if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
        haptic_ = h;
      else
        SDL_HapticClose(h);
    }
    return haptic_ != nullptr;
  }
  void Play(uint32_t milliseconds) override {
    if (haptic_) SDL_HapticRumblePlay(haptic_, 0.8f, milliseconds);
  }
  void Stop() override {
    if (haptic_) SDL_HapticRumbleStop(haptic_);
  }

 private:
  bool tried_ = false;
  bool initialised_ = false;
  SDL_Haptic* haptic_ = nullptr;
};

bool SdlOpenUrl(const char* url) {
  if (SDL_OpenURL(url) == 0) return true;
  engine::Log::Get().Warning(std::string("could not open a link: ") + SDL_GetError());
  return false;
}

// "/data//" becomes "/data", while "/" alone stays, since an empty path would mean failure to
// Create.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

constexpr unsigned kRouteUp = 0x0001;      // RTF_UP
constexpr unsigned kRouteReject = 0x0200;  // RTF_REJECT

// Calls `line(fields, count)` for each line of `path` split at blanks, reading into fixed storage so that
// a check allocates nothing (lines longer than the storage are skipped). False when the file can't be read.
template <class F>
bool ForEachLineFields(const std::string& path, F line) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[1024];
  char current[256];
  size_t length = 0;
  bool tooLong = false;
  // Ends the current line. The reset also runs for a skipped or blank line, so the next one starts
  // clean.
  auto finish = [&] {
    if (!tooLong && length > 0) {
      // The fields are views into `current`, which the next line overwrites: a callback must not
      // keep them.
      std::array<std::string_view, 12> fields;
      size_t count = 0;
      size_t i = 0;
      while (i < length && count < fields.size()) {
        while (i < length && (current[i] == ' ' || current[i] == '\t')) ++i;
        const size_t from = i;
        while (i < length && current[i] != ' ' && current[i] != '\t') ++i;
        if (i > from) fields[count++] = std::string_view(current + from, i - from);
      }
      line(fields, count);
    }
    length = 0;
    tooLong = false;
  };
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t k = 0; k < got; ++k) {
      if (buffer[k] == '\n') {
        finish();
      } else if (length < sizeof(current)) {
        // A line of exactly 256 characters still fits; the 257th marks it as too long.
        current[length++] = buffer[k];
      } else {
        tooLong = true;
      }
    }
  }
  // The last line may lack a newline; with nothing pending this does nothing.
  finish();
  ::close(fd);
  return true;
}

// Text that isn't a hex number leaves 0, which Up() takes as a route that is down. "0003" gives 3:
// the up bit is set and the reject bit is not, so that route counts.
unsigned HexFlags(std::string_view text) {
  unsigned value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return value;
}

bool Up(unsigned flags) {
  return (flags & kRouteUp) && !(flags & kRouteReject);
}

// 0: no default route, 1: one is up, -1: the table can't be read.
int DefaultRouteIn4(const std::string& table) {
  bool found = false;
  bool titles = true;
  // Iface Destination Gateway Flags ...
  if (!ForEachLineFields(table, [&](const auto& f, size_t n) {
        // The exchange skips the first line, the column titles, and the count check guards the
        // field indexes below.
        if (std::exchange(titles, false) || n < 4) return;
        if (f[1] == "00000000" && Up(HexFlags(f[3])) && f[0] != "lo") found = true;
      }))
    return -1;
  return found ? 1 : 0;
}

int DefaultRouteIn6(const std::string& table) {
  bool found = false;
  // destination prefix source source-prefix next-hop metric refs use flags iface
  if (!ForEachLineFields(table, [&](const auto& f, size_t n) {
        // This table is read without a title row, so its first line counts too. The check covers
        // f[9], the highest index used.
        if (n < 10) return;
        if (f[0] == std::string_view("00000000000000000000000000000000") && f[1] == "00" &&
            Up(HexFlags(f[8])) && f[9] != "lo")
          found = true;
      }))
    return -1;
  return found ? 1 : 0;
}

}  // namespace

std::unique_ptr<Rumble> MakeSdlRumble() {
  return std::make_unique<SdlRumble>();
}

std::string SdlPreferencePath(std::string* error) {
  char* path = SDL_GetPrefPath("twinchop", "TwinChop");
  if (!path) {
    if (error) *error = std::string("no data folder from SDL: ") + SDL_GetError();
    return {};
  }
  // Copied before SDL_free releases SDL's string.
  std::string out = WithoutTrailingSlash(path);
  SDL_free(path);
  return out;
}

std::unique_ptr<DesktopPlatform> DesktopPlatform::Create(DesktopPlatformOptions options, std::string* error) {
  std::string dataPath =
      options.dataDir.empty() ? SdlPreferencePath(error) : WithoutTrailingSlash(options.dataDir);
  if (dataPath.empty()) return nullptr;
  if (!options.openUrl) options.openUrl = SdlOpenUrl;
  if (!options.rumble) options.rumble = MakeSdlRumble();
  if (!options.clockMs) options.clockMs = [] { return static_cast<uint64_t>(SDL_GetTicks64()); };
  // The constructor is private, so std::make_unique can't reach it.
  return std::unique_ptr<DesktopPlatform>(new DesktopPlatform(std::move(options), std::move(dataPath)));
}

DesktopPlatform::DesktopPlatform(DesktopPlatformOptions options, std::string dataPath)
    : options_(std::move(options)), dataPath_(std::move(dataPath)) {}

bool DesktopPlatform::OpenURL(const std::string& url) {
  if (url.empty()) return false;
  return options_.openUrl(url.c_str());
}

bool DesktopPlatform::HasVibrator() const {
  return options_.rumble->Available();
}

void DesktopPlatform::Vibrate(int64_t milliseconds) {
  CancelVibration();
  // Cancelling first ends a running pattern, which Update would otherwise step on over this buzz.
  // The length is capped before it is narrowed: 5,000,000,000 ms would wrap in 32 bits, but
  // becomes 60000.
  if (milliseconds > 0 && HasVibrator())
    options_.rumble->Play(static_cast<uint32_t>(std::min<int64_t>(milliseconds, 60000)));
}

void DesktopPlatform::Vibrate(const std::vector<int64_t>& pattern, int32_t repeat) {
  CancelVibration();
  if (pattern.empty() || !HasVibrator()) return;
  pattern_.assign(pattern.begin(), pattern.end());
  // An index outside the pattern means no repeat: with 4 entries, a repeat of 4 becomes -1.
  repeat_ = repeat >= 0 && static_cast<size_t>(repeat) < pattern_.size() ? repeat : -1;
  index_ = 0;
  patternActive_ = true;
  // With {0, 200, 100} at clock 1000, entry 0 ends at 1000, so the Update below moves straight to
  // entry 1, which buzzes until 1200.
  StartSegment(options_.clockMs());
  Update();  // leading zero-length segments take effect at once
}

void DesktopPlatform::CancelVibration() {
  patternActive_ = false;
  buzzing_ = false;
  // Stopped whatever buzzing_ says, because a single Vibrate(ms) doesn't set it.
  options_.rumble->Stop();  // a rumble that was never opened ignores it
}

// Even entries wait, odd entries buzz.
void DesktopPlatform::StartSegment(uint64_t start) {
  // A negative entry counts as zero length.
  const uint64_t length = static_cast<uint64_t>(std::max<int64_t>(0, pattern_[index_]));
  const bool buzz = index_ % 2 == 1 && length > 0;
  if (buzz)
    options_.rumble->Play(static_cast<uint32_t>(std::min<uint64_t>(length, 60000)));
  else if (buzzing_)
    options_.rumble->Stop();
  buzzing_ = buzz;
  segmentEnd_ = start + length;
}

void DesktopPlatform::Update() {
  if (!patternActive_) return;
  const uint64_t now = options_.clockMs();
  // A repeating part of zero length would never end; more steps than entries means that.
  for (size_t guard = 0; now >= segmentEnd_; ++guard) {
    if (guard > pattern_.size()) {
      CancelVibration();
      return;
    }
    size_t next = index_ + 1;
    if (next >= pattern_.size()) {
      if (repeat_ < 0) {
        CancelVibration();
        return;
      }
      next = static_cast<size_t>(repeat_);
    }
    index_ = next;
    // The next entry starts where the last one ended, not at `now`, so late frames don't stretch
    // the rhythm: after an end at 1200 seen at 1216, a 100 ms wait still ends at 1300.
    StartSegment(segmentEnd_);
  }
}

engine::Reachability DesktopPlatform::InternetReachability() const {
  // The ads facade asks several times a frame: the tables are read again only after a while.
  const uint64_t now = options_.clockMs();
  // The flag is needed because the clock may start near 0: without it, the first calls would
  // return the initial NotReachable with no table read.
  if (reachabilityKnown_ && now - reachabilityCheckedMs_ < kReachabilityRecheckMs) return reachability_;
  reachabilityKnown_ = true;
  reachabilityCheckedMs_ = now;
  reachability_ = ReadReachability();
  return reachability_;
}

engine::Reachability DesktopPlatform::ReadReachability() const {
  const int v4 = DefaultRouteIn4(options_.routeTable);
  const int v6 = DefaultRouteIn6(options_.route6Table);
  // One unreadable table doesn't count as reachable by itself: v4 = 0 with v6 = -1 gives
  // NotReachable.
  if (v4 == 1 || v6 == 1 || (v4 < 0 && v6 < 0)) return engine::Reachability::ViaLocalAreaNetwork;
  return engine::Reachability::NotReachable;
}

}  // namespace platform
