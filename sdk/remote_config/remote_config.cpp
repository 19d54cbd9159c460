// The remote tuning service: fetch over HTTP, activation, storage of the activated values.
#include "sdk/remote_config/remote_config.h"

#include "engine/core/log.h"
#include "sdk/dispatch/clock.h"
#include "sdk/net/http.h"
#include "sdk/remote_config/tuning_document.h"
#include "sdk/storage/atomic_file.h"

#include <cmath>
#include <ctime>
#include <filesystem>

namespace sdk::remote_config {

namespace {

using Values = TuningValues;

// Fetches tuning documents, keeps the latest one apart from the values in use, and puts it into
// use and on disk when Activate is called. Fetch posts StartFetch to the scheduler, which answers
// from the throttle or the cache or sends a request; OnAnswer judges the reply, and Finish
// completes the caller's task. The values, defaults and fetch state are shared between threads
// under mutex_. Logging, file access and completing tasks are done outside that lock.
engine::Log& Log() {
  return engine::Log::Get();
}

// The stored text of one document's values is at most about 3.5 times the document ("1e15" is written
// out as 1000000000000000.0, and each key gets a line of its own).
std::size_t MaxStoredBytes(const RemoteConfigOptions& options) {
  // For a document limit of 1000 bytes this allows 8096.
  return 4 * options.maxDocumentBytes + 4096;
}

}  // namespace

std::string FormatUtc(std::int64_t unixMillis) {
  // The division drops the milliseconds: 1500 is shown as 1970-01-01 00:00:01 UTC.
  const std::time_t seconds = static_cast<std::time_t>(unixMillis / 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buffer[40];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return buffer;
}

// http_ is built from *scheduler_, so the class must declare scheduler_ first: members are
// initialized in the order of their declaration, not of this list.
RemoteConfig::RemoteConfig(RemoteConfigOptions options, std::unique_ptr<Scheduler> scheduler,
                           MainThreadQueue& mainThread)
    : options_(std::move(options)),
      mainThread_(mainThread),
      scheduler_(std::move(scheduler)),
      http_(MakeHttpClient(*scheduler_, options_.simulatedLatencySeconds)) {
  LoadActivated();
}

RemoteConfig::~RemoteConfig() {
  // Tasks capture `this`; none may run once destruction has begun.
  scheduler_.reset();
}

void RemoteConfig::LoadActivated() {
  if (options_.dataDir.empty()) return;
  const std::string path = JoinPath(options_.dataDir, kFileName);
  std::string why;
  std::optional<Values> values;
  // The file holds at most one document's values; a far larger one is damage, and is not read into memory.
  ReadRules rules;
  rules.maxBytes = MaxStoredBytes(options_);
  ReadFailure failure = ReadFailure::None;
  const std::optional<std::string> text = ReadWholeFile(path, rules, &why, &failure);
  if (text) {
    values = ParseStoredValues(*text, &why);
  } else if (failure != ReadFailure::Unusable) {
    // Without text, only Unusable goes on to be treated as damage. Other failures leave the file
    // where it is and the active set empty.
    if (failure == ReadFailure::Failed)
      Log().Warning("remote config: " + why + "; starting without activated values");
    return;
  }
  if (!values) {
    // Reached for an unusable file and for text that could not be parsed. Moving the file aside
    // keeps its content for inspection and stops the next launch from meeting it again.
    const std::string aside = MoveAside(path);
    Log().Warning("remote config: " + path + " is damaged (" + why + "); " +
                  (aside.empty() ? "it could not be moved aside" : "kept as " + aside) +
                  "; starting without activated values");
    return;
  }
  std::lock_guard lock(mutex_);
  active_ = std::move(*values);
}

void RemoteConfig::SetDefaults(std::map<std::string, Scalar, std::less<>> defaults) {
  std::lock_guard lock(mutex_);
  defaults_ = std::move(defaults);
}

// The check runs with mutex_ held, here and in OnAnswer, so it must not call back into this
// object. It is given the defaults of that moment, so SetDefaults has to come first if the stored
// values are to be checked against them.
void RemoteConfig::SetValueCheck(ValueCheck check) {
  std::lock_guard lock(mutex_);
  check_ = std::move(check);
  // Values stored by an earlier build that did not check them are refused now; the file is kept.
  if (check_) check_(active_, defaults_);
}

Task<void> RemoteConfig::Fetch() {
  return Fetch(options_.defaultCacheExpirationSeconds);
}

Task<void> RemoteConfig::Fetch(double cacheExpirationSeconds) {
  TaskSource<void> source(mainThread_);
  {
    std::lock_guard lock(mutex_);
    // Counted before the post, because the task may run, and Finish count it down again, before
    // Post returns.
    ++fetchesInFlight_;
    info_.status = FetchStatus::Pending;
  }
  scheduler_->Post([this, source, cacheExpirationSeconds] { StartFetch(source, cacheExpirationSeconds); });
  return source.GetTask();
}

void RemoteConfig::StartFetch(TaskSource<void> source, double cacheExpirationSeconds) {
  const double now = scheduler_->Now();
  const std::int64_t nowMillis = scheduler_->GetClock().UnixMillis(now);
  std::int64_t throttledUntil = 0;
  bool cached = false;
  {
    std::lock_guard lock(mutex_);
    // Copied out so that Finish, which takes mutex_ itself, is called after the lock is released.
    // The throttle is tested before the cache, so a throttled fetch fails even while the last
    // document is still fresh.
    if (info_.throttledUntilMillis > nowMillis) throttledUntil = info_.throttledUntilMillis;
    // An expiration of 0 or less always asks the server. With 3600 seconds and a last fetch at
    // 100, a fetch at 3699 is answered from the cache and one at 3700 goes out. Values loaded from
    // disk do not count as a fetch.
    cached =
        hasFetched_ && cacheExpirationSeconds > 0.0 && now - lastFetchClockTime_ < cacheExpirationSeconds;
  }
  if (throttledUntil != 0) {
    Finish(source, {FetchStatus::Failure, FetchFailureReason::Throttled,
                    "fetch throttled until " + FormatUtc(throttledUntil)});
    return;
  }
  if (cached) {
    Finish(source, {FetchStatus::Success, FetchFailureReason::Invalid, ""});
    return;
  }
  if (options_.url.empty()) {
    Finish(source, {FetchStatus::Failure, FetchFailureReason::Error, "no remote config URL is set"});
    return;
  }
  HttpRequest request;
  request.url = options_.url;
  request.timeoutSeconds = options_.timeoutSeconds;
  request.maxBodyBytes = options_.maxDocumentBytes;
  http_->Send(std::move(request), [this, source](HttpResponse response) { OnAnswer(source, response); });
}

void RemoteConfig::OnAnswer(TaskSource<void> source, const HttpResponse& response) {
  const std::string& url = options_.url;
  const double now = scheduler_->Now();
  const std::int64_t nowMillis = scheduler_->GetClock().UnixMillis(now);
  if (!response.Answered()) {
    Log().Warning("remote config: fetching " + url + " failed: " + response.error);
    Finish(source, {FetchStatus::Failure, FetchFailureReason::Error, response.error});
    return;
  }
  const std::string status = "HTTP " + std::to_string(response.status);
  if (response.status == 429 || response.status == 503) {
    const std::optional<std::string> header = response.Header("Retry-After");
    const std::optional<double> seconds = header ? ParseRetryAfter(*header, nowMillis) : std::nullopt;
    if (seconds) {
      // Rounded up so that no fetch starts early. A date at second 10, read at 8500 ms, gives 1.5
      // seconds and a throttle until 10000 ms. A wait of 0 gives the present moment, which no
      // longer blocks the next fetch.
      const std::int64_t until = nowMillis + static_cast<std::int64_t>(std::ceil(*seconds * 1000.0));
      {
        std::lock_guard lock(mutex_);
        info_.throttledUntilMillis = until;
      }
      Log().Warning("remote config: " + url + " answered " + status + "; no fetch before " +
                    FormatUtc(until));
      Finish(source, {FetchStatus::Failure, FetchFailureReason::Throttled,
                      "fetch throttled until " + FormatUtc(until)});
      return;
    }
    Log().Warning("remote config: " + url + " answered " + status + " without a readable Retry-After");
    Finish(source, {FetchStatus::Failure, FetchFailureReason::Error, status});
    return;
  }
  if (!response.Accepted()) {
    Log().Warning("remote config: " + url + " answered " + status);
    Finish(source, {FetchStatus::Failure, FetchFailureReason::Error, status});
    return;
  }
  std::string why;
  std::optional<Values> values = ParseTuningDocument(response.body, &why);
  // A document that fails to parse leaves the earlier one and its fetch time alone, so the next
  // Fetch is not answered from the cache on account of this one.
  if (!values) {
    Log().Warning("remote config: the document from " + url + " is not valid: " + why);
    Finish(source, {FetchStatus::Failure, FetchFailureReason::Error, "invalid document: " + why});
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // Refused values are neither activated nor stored: their keys answer the defaults.
    if (check_) check_(*values, defaults_);
    // active_ is untouched until Activate. The generation marks the document as new even when its
    // values equal the previous ones.
    fetched_ = std::move(*values);
    ++fetchedGeneration_;
    hasFetched_ = true;
    lastFetchClockTime_ = now;
    info_.lastFetchMillis = nowMillis;
  }
  Finish(source, {FetchStatus::Success, FetchFailureReason::Invalid, ""});
}

void RemoteConfig::Finish(TaskSource<void>& source, const Outcome& outcome) {
  {
    // The info is brought up to date before the task completes, so code that waits for the task
    // can already read the outcome. With overlapping fetches the last to finish sets the status.
    std::lock_guard lock(mutex_);
    --fetchesInFlight_;
    // While another fetch is still running, the status stays Pending.
    if (fetchesInFlight_ == 0) {
      info_.status = outcome.status;
      info_.failureReason = outcome.reason;
    }
  }
  if (outcome.status == FetchStatus::Success) {
    source.SetResult();
  } else {
    source.SetFault(outcome.message);
  }
}

bool RemoteConfig::Activate() {
  std::string content;
  {
    std::lock_guard lock(mutex_);
    // Equal generations mean that nothing was fetched since the last activation. Two fetches
    // followed by one Activate put only the later document into use, and a second call then
    // answers false.
    if (fetchedGeneration_ == activeGeneration_) return false;
    active_ = fetched_;
    activeGeneration_ = fetchedGeneration_;
    // The text is made under the lock, but written after it, so that readers do not wait for the
    // disk.
    if (!options_.dataDir.empty()) content = StoredValuesText(active_);
  }
  if (!content.empty()) {
    std::string error;
    if (!WriteFileAtomically(JoinPath(options_.dataDir, kFileName), content, &error)) {
      Log().Error("remote config: the activated values could not be stored (" + error +
                  "); they hold for this launch only");
    }
  }
  // A failed write still answers true, since the values are already in use in memory.
  return true;
}

ConfigValue RemoteConfig::GetValue(std::string_view key) const {
  std::lock_guard lock(mutex_);
  std::optional<Scalar> remote;
  std::optional<Scalar> fallback;
  // Both values are copied under one lock, so the result stays as it is when a later Activate or
  // SetDefaults replaces the maps. A key found in neither gives a value whose source is Static.
  if (auto it = active_.find(key); it != active_.end()) remote = it->second;
  if (auto it = defaults_.find(key); it != defaults_.end()) fallback = it->second;
  return ConfigValue(std::string(key), std::move(remote), std::move(fallback));
}

// Lists the keys of the activated values only; a key that has just a default is not among them.
std::vector<std::string> RemoteConfig::ActiveKeys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  keys.reserve(active_.size());
  for (const auto& [key, value] : active_) keys.push_back(key);
  return keys;
}

FetchInfo RemoteConfig::Info() const {
  std::lock_guard lock(mutex_);
  return info_;
}

}  // namespace sdk::remote_config
