// Report building and writing.
#include "app/report.h"

#include "game/core/run_log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace app {

namespace {
using nlohmann::ordered_json;

// The switch has no default, which lets the compiler warn when a result is added without a name
// here. These strings are part of the report's format.
const char* ResultName(AttemptSummary::Result r) {
  switch (r) {
    case AttemptSummary::Result::Win:
      return "win";
    case AttemptSummary::Result::Lose:
      return "lose";
    case AttemptSummary::Result::None:
      return "none";
  }
  // Reached only by a value outside the enumerators.
  return "none";
}

// `scale` is a power of ten giving the decimals kept. With 1e4, 1.23456 becomes 12345.6, then
// 12346, then 1.2346. Halves round away from zero.
double Round(double v, double scale) {
  return std::round(v * scale) / scale;
}

// Each event starts with t, frame and type. What the general fields a to d and `text` mean depends
// on the type: `a` is a lane for a cut, but the win flag for a game over and the value for an
// analytics event.
ordered_json EventJson(const RunEvent& e) {
  ordered_json j;
  j["t"] = Round(e.t, 1e4);
  j["frame"] = e.frame;
  j["type"] = RunEventName(e.type);
  // Lane 0 is the right one; any other number is reported as left.
  auto lane = [](int32_t l) { return l == 0 ? "right" : "left"; };
  switch (e.type) {
    case RunEventType::SceneLoaded:
      j["scene"] = std::string(e.text);
      break;
    // Kinds without details of their own are listed too, so the switch names each kind it handles
    // and needs no default.
    case RunEventType::RunStarted:
      break;
    case RunEventType::Cut:
      j["lane"] = lane(e.a);
      j["fruit"] = e.b;
      j["score"] = e.c;
      j["combo"] = e.d;
      break;
    case RunEventType::Hit:
      j["lane"] = lane(e.a);
      j["combo"] = e.b;
      break;
    case RunEventType::Break:
    case RunEventType::Finish:
      j["lane"] = lane(e.a);
      break;
    case RunEventType::GameOver:
      j["win"] = e.a != 0;
      break;
    case RunEventType::Revive:
      break;
    case RunEventType::Screen:
      j["screen"] = std::string(e.text);
      break;
    case RunEventType::Reward:
      j["id"] = std::string(e.text);
      break;
    case RunEventType::Ad:
      j["what"] = std::string(e.text);
      break;
    case RunEventType::Analytics:
      j["name"] = std::string(e.text);
      j["value"] = e.a;
      break;
  }
  return j;
}
}  // namespace

// ordered_json writes keys in the order they are inserted, so moving a statement here changes the
// file. Without a log, "attempts" and "events" are still present as empty arrays, while "progress"
// is left out when it is null.
std::string BuildReport(const ReportInput& in) {
  ordered_json r;
  r["seed"] = in.seed;
  r["frames"] = in.frames;
  r["sim_seconds"] = Round(in.simSeconds, 1e3);
  ordered_json attempts = ordered_json::array();
  if (in.log) {
    for (const AttemptSummary& a : in.log->attempts()) {
      ordered_json j;
      j["level"] = a.level;
      j["result"] = ResultName(a.result);
      j["score"] = a.score;
      j["goal"] = a.goal;
      j["points"] = a.points;
      j["max_combo"] = a.maxCombo;
      j["pieces_cut"] = a.piecesCut;
      j["boards_hit"] = a.boardsHit;
      j["laid"] = {{"fruit", a.laidFruit}, {"desk", a.laidDesk}, {"metal", a.laidMetal}};
      // The "finish" key is written either way, as [x, y, z] or as null, so a reader can rely on
      // it being there.
      if (a.hasFinish)
        j["finish"] = {Round(a.finish[0], 1e4), Round(a.finish[1], 1e4), Round(a.finish[2], 1e4)};
      else
        j["finish"] = nullptr;
      j["revives"] = a.revives;
      // Taken before the push_back below, so it is this attempt's own position. `figures` may be
      // shorter than the log: with three attempts and two entries, the third has index 2 and gets
      // no figure keys.
      const size_t index = attempts.size();
      if (in.figures && index < in.figures->size() && (*in.figures)[index].present) {
        const AttemptFigures& f = (*in.figures)[index];
        j["live_objects"] = f.live.liveObjects;
        j["pooled"] = f.live.pooled;
        if (in.memory) {
          j["heap_bytes"] = f.memory.heapBytes;
          j["rss_bytes"] = f.memory.rssBytes;
          j["run_log_bytes"] = f.runLogBytes;
          j["run_log_reserved_bytes"] = f.runLogReservedBytes;
        }
      }
      attempts.push_back(std::move(j));
    }
  }
  r["attempts"] = std::move(attempts);
  if (in.progress) {
    const ReportProgress& p = *in.progress;
    ordered_json j;
    j["level"] = p.level;
    j["best_score"] = p.bestScore;
    j["money"] = p.money;
    j["unlocked"] = p.unlocked;
    j["selected"] = p.selected;
    j["settings"] = p.settings;
    r["progress"] = std::move(j);
  }
  ordered_json events = ordered_json::array();
  if (in.log)
    for (const RunEvent& e : in.log->events()) events.push_back(EventJson(e));
  r["events"] = std::move(events);
  return r.dump(2) + "\n";
}

// The temp file lies beside the target, so the rename stays within one folder. A report already at
// `path` is replaced only once the new text is fully written and closed.
bool WriteReport(const std::string& path, const std::string& text, std::string* error) {
  std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    *error = "cannot write report '" + path + "'";
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose stands first in the expression so that it runs even after a short write. Its result
  // counts because buffered bytes may reach the disk only now, and a full disk can show up here.
  ok = std::fclose(f) == 0 && ok;
  std::error_code ec;
  if (ok) std::filesystem::rename(tmp, path, ec);
  if (!ok || ec) {
    // This call overwrites `ec`, which is harmless because the failure has already been decided.
    std::filesystem::remove(tmp, ec);
    *error = "cannot write report '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace app
