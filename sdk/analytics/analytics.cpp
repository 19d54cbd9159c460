// The analytics service: the journal (analytics.jsonl), the upload state and batched uploads.
#include "sdk/analytics/analytics.h"

#include "engine/core/log.h"
#include "sdk/dispatch/clock.h"
#include "sdk/net/http.h"
#include "sdk/storage/atomic_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <random>
#include <unistd.h>

namespace sdk::analytics {

namespace {

using Json = nlohmann::ordered_json;  // parameters keep the order they were given in
constexpr int kStateFormat = 1;

engine::Log& Log() {
  return engine::Log::Get();
}

constexpr std::pair<DependencyStatus, std::string_view> kStatusNames[] = {
    {DependencyStatus::Available, "available"}, {DependencyStatus::Missing, "missing"},
    {DependencyStatus::Disabled, "disabled"},   {DependencyStatus::UpdateRequired, "update_required"},
    {DependencyStatus::Other, "other"},
};

// Collectors take names of 1 to 40 letters, digits and underscores that start with a letter.
bool ValidName(std::string_view name) {
  if (name.empty() || name.size() > 40 || !std::isalpha(static_cast<unsigned char>(name.front())))
    return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Event texts come from the game and may hold bytes that are not UTF-8; they are written with U+FFFD in
// their place rather than refused, so that the event is still kept.
std::string Dump(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Times from the journal are milliseconds since 1970 that must still fit once made microseconds.
constexpr std::int64_t kMaxJournalMillis = INT64_MAX / 1000;

std::string UploadJson(const Json& line) {
  Json event = Json::object();
  event["name"] = line["name"];
  event["params"] = line["params"];
  event["timestamp_micros"] = line["time_ms"].get<std::int64_t>() * 1000;
  return Dump(event);
}

// A journal line as Record writes it: a sequence number above 0, a time in range, a name and flat
// parameters of texts and integers. Anything else is damage (a deeply nested value would also cost a
// recursion per level when copied).
bool ValidJournalLine(const Json& event) {
  if (!event.is_object()) return false;
  const auto seq = event.find("seq");
  const auto time = event.find("time_ms");
  const auto name = event.find("name");
  const auto params = event.find("params");
  const auto upload = event.find("upload");
  if (seq == event.end() || !seq->is_number_unsigned() || seq->get<std::uint64_t>() == 0) return false;
  if (time == event.end() || !time->is_number_integer()) return false;
  if (time->is_number_unsigned() ? time->get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxJournalMillis)
                                 : time->get<std::int64_t>() < -kMaxJournalMillis)
    return false;
  if (name == event.end() || !name->is_string()) return false;
  if (params == event.end() || !params->is_object()) return false;
  for (const auto& [key, value] : params->items())
    if (!value.is_string() && !value.is_number_integer()) return false;
  return upload == event.end() || upload->is_boolean();
}

std::string NewClientId() {
  std::random_device device;
  char id[40];
  std::snprintf(id, sizeof id, "%08x%08x.%08x%08x", device(), device(), device(), device());
  return id;
}

}  // namespace

std::string_view DependencyStatusName(DependencyStatus status) {
  for (const auto& [value, name] : kStatusNames) {
    if (value == status) return name;
  }
  return "other";
}

std::optional<DependencyStatus> DependencyStatusFromName(std::string_view name) {
  for (const auto& [value, text] : kStatusNames) {
    if (text == name) return value;
  }
  return std::nullopt;
}

Analytics::Analytics(AnalyticsOptions options, std::unique_ptr<Scheduler> scheduler,
                     MainThreadQueue& mainThread)
    : options_(std::move(options)),
      mainThread_(mainThread),
      scheduler_(std::move(scheduler)),
      http_(MakeHttpClient(*scheduler_, options_.simulatedLatencySeconds)),
      journalPath_(JoinPath(options_.dataDir, kJournalFileName)),
      statePath_(JoinPath(options_.dataDir, kUploadStateFileName)) {
  Recover();
  if (!options_.collectorUrl.empty() && !unsent_.empty()) {
    scheduler_->Post([this] { RequestUpload(0.0); });
  }
}

Analytics::~Analytics() {
  scheduler_.reset();  // tasks capture `this`
  if (journalFd_ >= 0) ::close(journalFd_);
}

void Analytics::Recover() {
  // The upload state: who we are to the collector and how far it has accepted.
  std::string error;
  ReadRules stateRules;
  stateRules.maxBytes = 64 * 1024;
  ReadFailure failure = ReadFailure::None;
  if (const std::optional<std::string> text = ReadWholeFile(statePath_, stateRules, &error, &failure)) {
    try {
      const Json state = Json::parse(*text);
      if (state.value("format", 0) != kStateFormat) throw std::runtime_error("unknown layout");
      clientId_ = state.at("client_id").get<std::string>();
      // Read only as a count: a negative or fractional number would wrap or be undefined as one.
      if (!state.at("uploaded_seq").is_number_unsigned())
        throw std::runtime_error("\"uploaded_seq\" is not a count");
      acceptedSeq_ = state.at("uploaded_seq").get<std::uint64_t>();
    } catch (const std::exception& e) {
      const std::string aside = MoveAside(statePath_);
      Log().Warning("analytics: " + statePath_ + " is damaged (" + e.what() + "); " +
                    (aside.empty() ? "" : "kept as " + aside + "; ") +
                    "every event of the journal will be sent again");
      clientId_.clear();
      acceptedSeq_ = 0;
    }
  } else if (failure == ReadFailure::Unusable) {
    const std::string aside = MoveAside(statePath_);
    Log().Warning("analytics: " + statePath_ + " is damaged (" + error + "); " +
                  (aside.empty() ? "" : "kept as " + aside + "; ") +
                  "every event of the journal will be sent again");
  } else if (!error.empty()) {
    Log().Warning("analytics: " + error);
  }
  if (!options_.clientId.empty()) clientId_ = options_.clientId;
  const bool newState = clientId_.empty();
  if (newState) clientId_ = NewClientId();

  ReadJournal();
  if (newState) {
    std::string writeError;
    if (!WriteFileAtomically(statePath_, UploadStateText(), &writeError))
      Log().Error("analytics: " + writeError);
  }
  // A journal mostly of accepted events is rewritten before this launch adds to it.
  if (journalFd_ >= 0 && journalLines_ > unsent_.size() + options_.compactSlackLines) Compact();
}

namespace {

// The sequence number at the start of a line as Record writes it ({"seq":12,...}); nothing for any
// other line. Lets launch skip the full parse of every event the collector already has.
std::optional<std::uint64_t> LeadingSeq(std::string_view line) {
  constexpr std::string_view kLead = "{\"seq\":";
  if (line.substr(0, kLead.size()) != kLead) return std::nullopt;
  std::uint64_t seq = 0;
  const char* first = line.data() + kLead.size();
  const auto [end, ec] = std::from_chars(first, line.data() + line.size(), seq);
  if (ec != std::errc() || end == first || end == line.data() + line.size() || *end != ',')
    return std::nullopt;
  return seq;
}

// A longer line was not written by Record: damage, skipped without being kept in memory.
constexpr std::size_t kMaxJournalLineBytes = 64 * 1024;

}  // namespace

void Analytics::ReadJournal() {
  // Every event not yet accepted, one a line; a line torn by a crash is skipped. Read in pieces, so
  // that launch costs the backlog's memory, not the journal's.
  std::uint64_t maxSeq = 0;
  std::size_t damaged = 0;
  bool endsWithNewline = true;
  std::int64_t droppedWhileReading = 0;
  std::string error;
  ReadFailure failure = ReadFailure::None;
  ReadRules rules;
  rules.maxBytes = std::numeric_limits<std::size_t>::max();  // bounded by compaction, read in pieces
  const int fd = OpenRegularFile(journalPath_, rules, &error, &failure);
  auto takeLine = [&](std::string_view line) {
    ++journalLines_;
    if (line.empty()) return;
    if (const std::optional<std::uint64_t> seq = LeadingSeq(line); seq && *seq <= acceptedSeq_) {
      maxSeq = std::max(maxSeq, *seq);
      return;
    }
    const Json event = Json::parse(line, nullptr, false);
    if (event.is_discarded() || !ValidJournalLine(event)) {
      ++damaged;
      return;
    }
    const auto seq = event["seq"].get<std::uint64_t>();
    maxSeq = std::max(maxSeq, seq);
    if (seq > acceptedSeq_ && event.value("upload", true)) {
      std::int64_t stands = 0;
      if (event["name"] == kDroppedEventName && event["params"].value("value", Json()).is_number_integer())
        stands = std::max<std::int64_t>(0, event["params"]["value"].get<std::int64_t>());
      unsent_.push_back({seq, std::string(line), stands});
      // Bounded while reading, not after: a journal of a million unsent events never sits in memory.
      if (unsent_.size() > options_.maxBacklog) {
        droppedWhileReading += unsent_.front().dropped > 0 ? unsent_.front().dropped : 1;
        unsent_.pop_front();
      }
    }
  };
  if (fd >= 0) {
    std::string pending;
    bool skipping = false;  // inside a line that is too long
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        Log().Error("analytics: cannot read " + journalPath_ + ": " + std::strerror(errno));
        break;
      }
      if (n == 0) break;
      endsWithNewline = buffer[n - 1] == '\n';
      std::string_view chunk(buffer, static_cast<std::size_t>(n));
      while (!chunk.empty()) {
        const std::size_t at = chunk.find('\n');
        const std::string_view piece = chunk.substr(0, at);
        if (!skipping) pending.append(piece);
        if (pending.size() > kMaxJournalLineBytes) {
          pending.clear();
          skipping = true;
        }
        if (at == std::string_view::npos) break;
        chunk.remove_prefix(at + 1);
        if (skipping) {
          ++journalLines_;
          ++damaged;
          skipping = false;
        } else {
          takeLine(pending);
        }
        pending.clear();
      }
    }
    if (skipping) {
      ++journalLines_;
      ++damaged;
    } else if (!pending.empty()) {
      takeLine(pending);
    }
    ::close(fd);
  } else if (failure == ReadFailure::Unusable) {
    const std::string aside = MoveAside(journalPath_);
    Log().Error("analytics: " + journalPath_ + " is damaged (" + error + "); " +
                (aside.empty() ? "" : "kept as " + aside + "; ") + "earlier events cannot be uploaded");
  } else if (!error.empty()) {
    Log().Error("analytics: " + error + "; earlier events cannot be uploaded");
  }
  if (damaged > 0) {
    Log().Warning("analytics: skipped " + std::to_string(damaged) + " damaged line(s) of " + journalPath_);
  }
  std::sort(unsent_.begin(), unsent_.end(), [](const Unsent& a, const Unsent& b) { return a.seq < b.seq; });
  // Numbers go on from the highest ever used, so that none is taken for already accepted.
  lastSeq_ = std::max(maxSeq, acceptedSeq_);
  OpenJournal(endsWithNewline);
  if (droppedWhileReading > 0) {
    std::lock_guard lock(mutex_);
    AppendLocked(kDroppedEventName, {Parameter("value", droppedWhileReading)}, "",
                 scheduler_->GetClock().UnixMillis(scheduler_->Now()));
    unsent_.back().dropped = droppedWhileReading;
  }
}

void Analytics::TrimBacklogLocked(std::int64_t timeMillis) {
  if (unsent_.size() <= options_.maxBacklog) return;
  // Room for a tenth more at once, so that a failing collector does not cost a drop per event. An
  // earlier counter that goes adds what it stood for to the new one, so the total is never lost.
  const std::size_t drop = unsent_.size() - options_.maxBacklog + options_.maxBacklog / 10;
  std::int64_t dropped = 0;
  for (std::size_t i = 0; i < drop && !unsent_.empty(); ++i) {
    dropped += unsent_.front().dropped > 0 ? unsent_.front().dropped : 1;
    unsent_.pop_front();
  }
  AppendLocked(kDroppedEventName, {Parameter("value", dropped)}, "", timeMillis);
  unsent_.back().dropped = dropped;
}

void Analytics::OpenJournal(bool endsWithNewline) {
  std::error_code ec;
  if (!options_.dataDir.empty()) std::filesystem::create_directories(options_.dataDir, ec);
  // Never appended through a link: a planted one could point anywhere.
  journalFd_ = ::open(journalPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (journalFd_ < 0) {
    Log().Error("analytics: cannot open " + journalPath_ + ": " + std::strerror(errno) +
                "; events of this launch are not kept");
  } else if (!endsWithNewline) {
    // Ends the torn line, so that the next event starts a line of its own.
    if (::write(journalFd_, "\n", 1) != 1) Log().Error("analytics: cannot write to " + journalPath_);
  }
}

void Analytics::Compact() {
  // The backlog as it is now goes to a new file outside the lock (the write and its flush take time);
  // events journaled meanwhile are added under the lock just before the new file takes the old one's place.
  std::string text;
  std::uint64_t upTo = 0;
  {
    std::lock_guard lock(mutex_);
    compactScheduled_ = false;
    if (journalFd_ < 0) return;
    for (const Unsent& event : unsent_) text += event.line + "\n";
    upTo = unsent_.empty() ? acceptedSeq_ : unsent_.back().seq;
  }
  std::string temp;
  std::string error;
  const int fd = CreateUniqueTemp(journalPath_, &temp, &error);
  auto writeAll = [](int out, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::write(out, data.data() + done, data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  };
  bool ok = fd >= 0 && writeAll(fd, text) && ::fsync(fd) == 0;
  std::lock_guard lock(mutex_);
  std::string later;
  for (const Unsent& event : unsent_)
    if (event.seq > upTo) later += event.line + "\n";
  const std::size_t lines = unsent_.size();
  ok = ok && writeAll(fd, later) && ::fcntl(fd, F_SETFL, O_APPEND) == 0 &&
       ::rename(temp.c_str(), journalPath_.c_str()) == 0;
  if (!ok) {
    if (fd >= 0) {
      ::close(fd);
      ::unlink(temp.c_str());
    }
    Log().Warning("analytics: could not compact " + journalPath_ + (error.empty() ? "" : " (" + error + ")") +
                  "; it is kept as it is");
    return;
  }
  ::close(journalFd_);
  journalFd_ = fd;
  journalLines_ = lines;
}

std::string Analytics::UploadStateText() const {
  Json state = Json::object();
  state["format"] = kStateFormat;
  state["client_id"] = clientId_;
  state["uploaded_seq"] = acceptedSeq_;
  return Dump(state) + "\n";
}

Task<DependencyStatus> Analytics::CheckAndFixDependencies() {
  TaskSource<DependencyStatus> source(mainThread_);
  const DependencyStatus answer = options_.dependencyAnswer;
  scheduler_->PostAfter(options_.dependencyCheckSeconds,
                        [source, answer]() mutable { source.SetResult(answer); });
  return source.GetTask();
}

void Analytics::LogEvent(std::string_view name) {
  Record(name, {});
}

void Analytics::LogEvent(std::string_view name, std::string_view parameterName,
                         std::string_view parameterValue) {
  Record(name, {Parameter(std::string(parameterName), std::string(parameterValue))});
}

void Analytics::LogEvent(std::string_view name, std::string_view parameterName, std::int64_t parameterValue) {
  Record(name, {Parameter(std::string(parameterName), parameterValue)});
}

void Analytics::LogEvent(std::string_view name, const std::vector<Parameter>& parameters) {
  Record(name, parameters);
}

void Analytics::Record(std::string_view name, const std::vector<Parameter>& parameters) {
  std::string invalid;
  if (!ValidName(name)) invalid = "event name '" + std::string(name) + "'";
  for (const Parameter& p : parameters)
    if (invalid.empty() && !ValidName(p.Name())) invalid = "parameter name '" + p.Name() + "'";
  const std::int64_t timeMillis = scheduler_->GetClock().UnixMillis(scheduler_->Now());

  bool compact = false;
  {
    std::lock_guard lock(mutex_);
    AppendLocked(name, parameters, invalid, timeMillis);
    TrimBacklogLocked(timeMillis);
    compact = journalLines_ > unsent_.size() + options_.compactSlackLines && !compactScheduled_;
    if (compact) compactScheduled_ = true;
  }
  if (!invalid.empty()) {
    Log().Error(
        "analytics: " + invalid +
        " is not valid (1 to 40 letters, digits or _, starting with a letter); the event is kept in " +
        kJournalFileName + " but not uploaded");
  }
  if (compact) scheduler_->Post([this] { Compact(); });
  if (invalid.empty() && !options_.collectorUrl.empty())
    scheduler_->Post([this] { RequestUpload(options_.batchDelaySeconds); });
}

void Analytics::AppendLocked(std::string_view name, const std::vector<Parameter>& parameters,
                             const std::string& invalid, std::int64_t timeMillis) {
  Json params = Json::object();
  for (const Parameter& p : parameters)
    std::visit([&](const auto& v) { params[p.Name()] = v; }, p.GetValue());
  Json line = Json::object();
  line["seq"] = ++lastSeq_;
  line["time_ms"] = timeMillis;
  line["name"] = std::string(name);
  line["params"] = std::move(params);
  if (!invalid.empty()) line["upload"] = false;
  // The journal comes first: whatever happens next, the event is on disk.
  std::string text = Dump(line);
  if (journalFd_ >= 0) {
    text += "\n";
    const ssize_t written = ::write(journalFd_, text.data(), text.size());
    if (written != static_cast<ssize_t>(text.size())) {
      Log().Error("analytics: cannot append to " + journalPath_ + ": " + std::strerror(errno));
    }
    text.pop_back();
    ++journalLines_;
  }
  if (invalid.empty()) unsent_.push_back({lastSeq_, std::move(text)});
}

std::size_t Analytics::UnsentCount() const {
  std::lock_guard lock(mutex_);
  // Without a collector nothing waits; the backlog is kept for a later launch that has one.
  return options_.collectorUrl.empty() ? 0 : unsent_.size();
}

std::uint64_t Analytics::LastSequence() const {
  std::lock_guard lock(mutex_);
  return lastSeq_;
}

void Analytics::RequestUpload(double delaySeconds) {
  // One upload at a time; a pending retry wait is not cut short by new events.
  if (uploadScheduled_ || uploading_) return;
  uploadScheduled_ = true;
  scheduler_->PostAfter(delaySeconds, [this] {
    uploadScheduled_ = false;
    Upload();
  });
}

void Analytics::Upload() {
  std::string body;
  std::uint64_t lastSeq = 0;
  std::size_t count = 0;
  {
    std::lock_guard lock(mutex_);
    if (unsent_.empty()) return;
    body = "{\"client_id\":" + Dump(Json(clientId_)) + ",\"events\":[";
    for (const Unsent& event : unsent_) {
      if (count == options_.batchSize) break;
      const Json line = Json::parse(event.line, nullptr, false);
      if (line.is_discarded()) continue;  // cannot happen: every kept line was written or checked here
      if (count > 0) body += ",";
      body += UploadJson(line);
      lastSeq = event.seq;
      ++count;
    }
    body += "]}";
  }
  uploading_ = true;
  HttpRequest request;
  request.method = "POST";
  request.url = options_.collectorUrl;
  request.body = std::move(body);
  request.timeoutSeconds = options_.timeoutSeconds;
  request.maxBodyBytes = 64 * 1024;  // the answer is not used; a longer one is refused, not kept
  http_->Send(std::move(request),
              [this, lastSeq, count](HttpResponse response) { OnUploadAnswer(lastSeq, count, response); });
}

void Analytics::OnUploadAnswer(std::uint64_t lastSeq, std::size_t count, const HttpResponse& response) {
  uploading_ = false;
  if (response.Accepted()) {
    failedUploads_ = 0;
    std::string state;
    bool more = false;
    {
      std::lock_guard lock(mutex_);
      acceptedSeq_ = std::max(acceptedSeq_, lastSeq);
      while (!unsent_.empty() && unsent_.front().seq <= lastSeq) unsent_.pop_front();
      more = !unsent_.empty();
      state = UploadStateText();
    }
    std::string error;
    if (!WriteFileAtomically(statePath_, state, &error)) {
      Log().Error("analytics: " + error + "; accepted events may be sent again on the next launch");
    }
    if (more) RequestUpload(0.0);
    bool compact = false;
    {
      std::lock_guard lock(mutex_);
      compact = journalLines_ > unsent_.size() + options_.compactSlackLines && !compactScheduled_;
      if (compact) compactScheduled_ = true;
    }
    if (compact) Compact();
    return;
  }
  ++failedUploads_;
  const double wait = std::min(options_.retryMaxSeconds,
                               options_.retryMinSeconds * std::pow(2.0, std::min(failedUploads_ - 1, 30)));
  const std::string why = response.Answered() ? "HTTP " + std::to_string(response.status) : response.error;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", wait);
  Log().Warning("analytics: uploading " + std::to_string(count) + " event(s) to " + options_.collectorUrl +
                " failed (" + why + "); next try in " + seconds + " s");
  RequestUpload(wait);
}

}  // namespace sdk::analytics
