// The remote tuning service: defaults registered by the game, a fetch of a JSON document over HTTP
// (a flat object of numbers, texts and true/false), activation of what was fetched, typed reads of
// the active values and information on the last fetch. Activated values are kept in the data folder,
// so a later launch that cannot fetch still answers them; keys with no activated value answer the
// registered defaults.
//
// Numbers: integers beyond the 64-bit range are kept as doubles (the integer view then answers the
// default); a number beyond the range of a double (1e400) makes the whole document unreadable, so
// the fetch fails and the active values stay as they were.
//
// Threads: create, read and activate on the main thread; the fetch runs on the service's own
// scheduler and its task's continuations run on the main thread through the hand-off. The service
// never cancels a task.
#pragma once

#include "sdk/dispatch/main_thread_queue.h"
#include "sdk/dispatch/scheduler.h"
#include "sdk/dispatch/task.h"
#include "sdk/remote_config/config_value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {
class HttpClient;
struct HttpResponse;
}  // namespace sdk

namespace sdk::remote_config {

enum class FetchStatus { Success, Failure, Pending };
// Invalid: no failure to report (the last fetch succeeded, or none has ended yet).
enum class FetchFailureReason { Invalid, Throttled, Error };

struct FetchInfo {
  // Before any fetch has ended: Failure with reason Invalid and both times 0.
  FetchStatus status = FetchStatus::Failure;
  FetchFailureReason failureReason = FetchFailureReason::Invalid;
  std::int64_t lastFetchMillis = 0;  // wall time (ms since 1970 UTC) of the last successful fetch; 0: none
  std::int64_t throttledUntilMillis = 0;  // wall time until which fetches are refused; 0: not throttled
};

// "2024-01-01 00:00:05 UTC": how the service's times read in log lines.
std::string FormatUtc(std::int64_t unixMillis);

struct RemoteConfigOptions {
  std::string url;      // the tuning document; empty: every fetch fails with reason Error
  std::string dataDir;  // activated values are kept in dataDir/remote_config.json; empty: kept in memory only
  double timeoutSeconds = 5.0;           // for the whole exchange: connecting, headers and body
  double simulatedLatencySeconds = 0.2;  // on a simulated clock, when the answer falls due after the request
  std::size_t maxDocumentBytes = 256 * 1024;
  double defaultCacheExpirationSeconds = 12 * 3600.0;  // Fetch() without an expiration
};

class RemoteConfig {
 public:
  static constexpr const char* kFileName = "remote_config.json";

  // Reads the values activated on an earlier launch. A damaged file is kept aside with one log line.
  RemoteConfig(RemoteConfigOptions options, std::unique_ptr<Scheduler> scheduler,
               MainThreadQueue& mainThread);
  // Stops the scheduler first; a fetch that has not ended then never ends (its continuations are dropped).
  ~RemoteConfig();
  RemoteConfig(const RemoteConfig&) = delete;
  RemoteConfig& operator=(const RemoteConfig&) = delete;

  // The in-app values that keys with no activated value answer. Replaces earlier defaults.
  void SetDefaults(std::map<std::string, Scalar, std::less<>> defaults);

  // Removes from a set of values the ones that make no sense to the game (logging why), given the
  // registered defaults. Runs on every fetched document before it is kept, and on the stored values.
  using ValueCheck = std::function<void(std::map<std::string, Scalar, std::less<>>& values,
                                        const std::map<std::string, Scalar, std::less<>>& defaults)>;
  // Also checks the values activated on an earlier launch at once; call after SetDefaults.
  void SetValueCheck(ValueCheck check);

  // Fetches the document unless a successful fetch is younger than `cacheExpirationSeconds` (then
  // its values are kept and the task completes at once). The task completes when a document was
  // fetched and faults when the fetch failed (no answer, an error status, a throttled answer, or a
  // document that is not a flat JSON object); Info() then tells why. While throttled, fetches fail
  // at once without asking the server.
  Task<void> Fetch(double cacheExpirationSeconds);
  Task<void> Fetch();
  // Makes the last fetched values the active ones and stores them. False when nothing new was
  // fetched since the last activation.
  bool Activate();

  ConfigValue GetValue(std::string_view key) const;
  std::vector<std::string> ActiveKeys() const;
  FetchInfo Info() const;

  Scheduler& GetScheduler() { return *scheduler_; }

 private:
  using Values = std::map<std::string, Scalar, std::less<>>;
  struct Outcome {
    FetchStatus status;
    FetchFailureReason reason;
    std::string message;  // for the task's fault
  };

  void StartFetch(TaskSource<void> source, double cacheExpirationSeconds);
  void OnAnswer(TaskSource<void> source, const HttpResponse& response);
  void Finish(TaskSource<void>& source, const Outcome& outcome);
  void LoadActivated();

  RemoteConfigOptions options_;
  MainThreadQueue& mainThread_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<HttpClient> http_;

  mutable std::mutex mutex_;
  Values defaults_;
  ValueCheck check_;
  Values active_;
  Values fetched_;
  std::uint64_t fetchedGeneration_ = 0;  // raised by every successful fetch
  std::uint64_t activeGeneration_ = 0;
  bool hasFetched_ = false;
  double lastFetchClockTime_ = 0.0;  // scheduler time of the last successful fetch, for the cache
  int fetchesInFlight_ = 0;
  FetchInfo info_;
};

}  // namespace sdk::remote_config
