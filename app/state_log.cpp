// Writing and comparing state logs.
#include "app/state_log.h"

#include "app/run_figures.h"
#include "engine/engine.h"
#include "game/flow/game_snapshot.h"

#include <nlohmann/json.hpp>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <fstream>
#include <tuple>

namespace app {

namespace {

using nlohmann::ordered_json;

// Running hash that takes in one byte at a time: xor, then multiply. The multiply makes the result
// depend on order, so the same values fed in another order give another hash, and callers must
// keep a fixed order.
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  // Hashes the bit pattern, not the value, so the smallest change in a float shows, and 0.0 and
  // -0.0 hash differently though they compare equal.
  void Float(float f) {
    const uint32_t bits = std::bit_cast<uint32_t>(f);
    Bytes(&bits, sizeof bits);
  }
};

// Walks the objects in the scene's own order, which is therefore part of the hash. The active flag
// goes in even for inactive objects, so switching one on or off shows. Of the placement only the
// position is hashed.
void HashScene(Fnv& fnv, const engine::Scene& scene) {
  for (const auto& o : scene.objects()) {
    const unsigned char active = o->activeInHierarchy() ? 1 : 0;
    fnv.Bytes(&active, 1);
    if (!active) continue;  // a free copy's placement is whatever its last use left
    const glm::vec3 p = o->position();
    fnv.Float(p.x);
    fnv.Float(p.y);
    fnv.Float(p.z);
  }
}

// Sixteen digits, zero-padded, plus the terminator fill the 17 bytes: 255 gives 00000000000000ff.
// Text keeps all 64 bits, where a JSON reader that holds numbers as doubles would lose the low
// ones.
std::string Hex(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
  return buf;
}

// Fixed decimals keep the line short and stable; the hash carries the exact bits.
double Rounded(double v, double scale) {
  // With scale 1e4, 1.23456 becomes 12345.6, then 12346, then 1.2346.
  return std::round(v * scale) / scale;
}

}  // namespace

// The ordered JSON type keeps keys as inserted, and CompareStateLogs reports the first differing
// key in that order. Moving an assignment here changes which key a difference is blamed on.
std::string StateLine(engine::Engine& engine, const StateLineInput& in) {
  const GameSnapshot game = TakeGameSnapshot(engine);
  ordered_json j;
  j["tick"] = in.tick;
  j["t"] = Rounded(engine.time().time, 1e6);
  j["scene"] = std::string(game.scene);
  j["attempt"] = in.attempt;
  j["level"] = game.level;
  // "RL": both knives down, "R-": only the right (main) one
  j["knives_down"] = std::string{game.rightKnifeDown ? 'R' : '-', game.leftKnifeDown ? 'L' : '-'};
  j["combo"] = game.combo;
  j["score"] = game.score;
  j["speed"] = Rounded(game.speed, 1e4);
  j["knife_z"] = Rounded(game.knifeZ, 1e4);
  j["money"] = game.money;
  engine::Scene* scene = engine.activeScene();
  const LiveFigures live = CountLive(engine, scene);
  j["live_objects"] = live.liveObjects;
  j["pooled"] = live.pooled;
  j["events"] = in.events;
  j["rng"] = Hex(engine.random().StateWord());
  Fnv fnv;
  HashScene(fnv, engine.projectScene());
  // Both scenes feed the same hash, project scene first. Without an active scene the hash covers
  // the project scene alone.
  if (scene) HashScene(fnv, *scene);
  j["hash"] = Hex(fnv.h);
  // Dumped without indent, and with newlines inside strings escaped, the object always fits on one
  // line, which the line-by-line comparison needs.
  return j.dump();
}

std::unique_ptr<StateLog> StateLog::Open(const std::string& path, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *error = "cannot write state log '" + path + "'";
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<StateLog>(new StateLog(f, path));
}

StateLog::~StateLog() {
  // Covers a log dropped without Close; a failure here goes unreported. Close nulls the pointer,
  // so the file is not closed twice.
  if (file_) std::fclose(file_);
}

void StateLog::Write(engine::Engine& engine, const StateLineInput& in) {
  // After the first failed write nothing more is written, so the log has no gap followed by later
  // ticks. The failure is kept for Close to report.
  if (!file_ || failed_) return;
  std::string line = StateLine(engine, in);
  line += '\n';
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) failed_ = true;
}

bool StateLog::Close(std::string* error) {
  if (!file_) return !failed_;
  // Writes are buffered, so a full disk may show only when fclose flushes; its result counts as
  // much as the earlier writes.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (failed_ || !closed) {
    *error = "could not write state log '" + path_ + "'";
    return false;
  }
  return true;
}

namespace {

std::string Short(const ordered_json& v) {
  // A longer value keeps 77 bytes plus three dots, 80 in all.
  std::string s = v.dump();
  return s.size() > 80 ? s.substr(0, 77) + "..." : s;
}

// Where a line sits: its tick when it has one, else its line number.
std::string Where(const ordered_json& j, int64_t line) {
  if (j.is_object() && j.contains("tick") && j["tick"].is_number_integer())
    return "tick " + std::to_string(j["tick"].get<int64_t>());
  return "line " + std::to_string(line);
}

}  // namespace

StateLogDiff CompareStateLogs(std::istream& a, std::istream& b, const std::string& nameA,
                              const std::string& nameB) {
  using Status = StateLogDiff::Status;
  std::string la, lb;
  int64_t line = 0;
  for (;;) {
    const bool hasA = static_cast<bool>(std::getline(a, la));
    const bool hasB = static_cast<bool>(std::getline(b, lb));
    // Only a real read error ends here; reaching the end of a log sets other flags and is handled
    // below.
    if (a.bad() || b.bad()) return {Status::BadInput, "cannot read " + (a.bad() ? nameA : nameB)};
    ++line;
    // The counter has already moved past the last line: two logs of three lines end with it at 4,
    // hence the minus one.
    if (!hasA && !hasB) return {Status::Same, "same " + std::to_string(line - 1) + " ticks"};
    ordered_json ja, jb;
    // Parsing with exceptions off yields a discarded value for bad text, which fails the object
    // test below. An extra line in the longer log is parsed too, so a broken one is bad input
    // rather than a difference.
    for (auto [has, text, name, out] :
         {std::tuple{hasA, &la, &nameA, &ja}, std::tuple{hasB, &lb, &nameB, &jb}}) {
      if (!has) continue;
      *out = ordered_json::parse(*text, nullptr, false);
      if (!out->is_object())
        return {Status::BadInput,
                *name + " line " + std::to_string(line) + ": not a state line (a JSON object)"};
    }
    if (!hasA || !hasB) {
      const std::string& longer = hasA ? nameA : nameB;
      const std::string& shorter = hasA ? nameB : nameA;
      return {Status::Differ, Where(hasA ? ja : jb, line) + ": only in " + longer + " (" + shorter +
                                  " ends after " + std::to_string(line - 1) + " lines)"};
    }
    // Follows the first log's key order and stops at the first key that is missing or unequal.
    // Lookup is by name, so a different key order alone is no difference.
    for (auto it = ja.begin(); it != ja.end(); ++it) {
      auto other = jb.find(it.key());
      if (other == jb.end())
        return {Status::Differ, Where(ja, line) + ": " + it.key() + ": only in " + nameA};
      if (*other != it.value())
        return {Status::Differ,
                Where(ja, line) + ": " + it.key() + ": " + Short(it.value()) + " vs " + Short(*other)};
    }
    // Keys found only in the second log come last, so a differing shared value is reported before
    // them.
    for (auto it = jb.begin(); it != jb.end(); ++it)
      if (!ja.contains(it.key()))
        return {Status::Differ, Where(ja, line) + ": " + it.key() + ": only in " + nameB};
  }
}

StateLogDiff CompareStateLogFiles(const std::string& pathA, const std::string& pathB) {
  std::ifstream a(pathA, std::ios::binary);
  if (!a) return {StateLogDiff::Status::BadInput, "cannot read '" + pathA + "'"};
  std::ifstream b(pathB, std::ios::binary);
  if (!b) return {StateLogDiff::Status::BadInput, "cannot read '" + pathB + "'"};
  return CompareStateLogs(a, b, pathA, pathB);
}

}  // namespace app
