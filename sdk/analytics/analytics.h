// The analytics service: a dependency check, then events with text or 64-bit integer parameters.
// Every event is first appended to analytics.jsonl in the data folder (one JSON object a line, with
// its sequence number and time); when a collector URL is set, events are then uploaded in batches
// from the service's thread as {"client_id": ..., "events": [{"name": ..., "params": {...},
// "timestamp_micros": ...}]}. Names must be 1 to 40 letters, digits or _, starting with a letter:
// an event that breaks this is kept in the journal (marked "upload": false) with one error line,
// and not uploaded.
//
// Nothing is lost when the program stops: analytics_upload.json keeps the sequence number up to
// which the collector has accepted (answered 2xx), so the next launch uploads the rest of the jsonl
// file. An event leaves the upload queue only once accepted; a failed upload is tried again after a
// wait that doubles from retryMinSeconds up to retryMaxSeconds. A launch that stops between the
// collector's acceptance and the write of that number sends the batch again (at least once).
//
// Bounded: the journal is read in pieces at launch and rewritten to hold only the events not yet
// accepted once sent ones pile up (compactSlackLines); at most maxBacklog events wait for the
// collector, the oldest dropped first, and each drop is itself an event ("events_dropped", with the
// number dropped as "value").
//
// Events are accepted before the dependency check has answered. LogEvent is safe on any thread.
#pragma once

#include "sdk/dispatch/main_thread_queue.h"
#include "sdk/dispatch/scheduler.h"
#include "sdk/dispatch/task.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sdk {
class HttpClient;
struct HttpResponse;
}  // namespace sdk

namespace sdk::analytics {

// What the dependency check answers: available, or why not.
enum class DependencyStatus { Available, Missing, Disabled, UpdateRequired, Other };
std::string_view DependencyStatusName(DependencyStatus status);  // "available", "missing", "disabled", ...
std::optional<DependencyStatus> DependencyStatusFromName(std::string_view name);

class Parameter {
 public:
  using Value = std::variant<std::string, std::int64_t>;

  Parameter(std::string name, std::string value) : name_(std::move(name)), value_(std::move(value)) {}
  Parameter(std::string name, const char* value) : name_(std::move(name)), value_(std::string(value)) {}
  Parameter(std::string name, std::int64_t value) : name_(std::move(name)), value_(value) {}
  Parameter(std::string name, int value) : name_(std::move(name)), value_(static_cast<std::int64_t>(value)) {}

  const std::string& Name() const { return name_; }
  const Value& GetValue() const { return value_; }

 private:
  std::string name_;
  Value value_;
};

struct AnalyticsOptions {
  std::string dataDir;  // where analytics.jsonl and analytics_upload.json live; empty: the current folder
  std::string collectorUrl;  // empty: events are only written to analytics.jsonl
  std::string clientId;      // empty: a random id made on the first launch and kept in analytics_upload.json
  DependencyStatus dependencyAnswer = DependencyStatus::Available;  // what the dependency check answers
  double dependencyCheckSeconds = 0.3;                              // until the dependency check answers
  std::size_t batchSize = 25;                                       // events per upload at most
  double batchDelaySeconds = 1.0;        // wait after an event before uploading, to gather a batch
  double retryMinSeconds = 2.0;          // wait after the first failed upload
  double retryMaxSeconds = 300.0;        // the longest wait between tries
  double timeoutSeconds = 5.0;           // of one upload
  double simulatedLatencySeconds = 0.2;  // on a simulated clock, when the collector's answer falls due
  std::size_t maxBacklog = 10000;        // events kept for the collector at most (about 2 MB)
  std::size_t compactSlackLines = 1000;  // journal lines beyond the backlog before it is rewritten
};

class Analytics {
 public:
  static constexpr const char* kJournalFileName = "analytics.jsonl";
  static constexpr const char* kUploadStateFileName = "analytics_upload.json";
  static constexpr const char* kDroppedEventName = "events_dropped";

  // Reads the journal and the upload state; the events not yet accepted are queued for upload.
  Analytics(AnalyticsOptions options, std::unique_ptr<Scheduler> scheduler, MainThreadQueue& mainThread);
  // Stops the service's thread first; queued events stay in the journal for the next launch.
  ~Analytics();
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  // Answers `dependencyAnswer` on the service's thread after `dependencyCheckSeconds`.
  Task<DependencyStatus> CheckAndFixDependencies();

  void LogEvent(std::string_view name);
  void LogEvent(std::string_view name, std::string_view parameterName, std::string_view parameterValue);
  void LogEvent(std::string_view name, std::string_view parameterName, std::int64_t parameterValue);
  void LogEvent(std::string_view name, const std::vector<Parameter>& parameters);

  // Events waiting for the collector's acceptance.
  std::size_t UnsentCount() const;
  // Sequence number of the newest event (0 before the first ever).
  std::uint64_t LastSequence() const;
  const std::string& ClientId() const { return clientId_; }
  Scheduler& GetScheduler() { return *scheduler_; }

 private:
  struct Unsent {
    std::uint64_t seq;
    std::string line;          // the journal's line, without its newline
    std::int64_t dropped = 0;  // for an events_dropped event, the events it stands for
  };
  // Makes room for a tenth of the backlog more once it is over; under mutex_.
  void TrimBacklogLocked(std::int64_t timeMillis);

  void Recover();
  void ReadJournal();
  void OpenJournal(bool endsWithNewline);
  void Record(std::string_view name, const std::vector<Parameter>& parameters);
  // Journals one event and keeps it for the collector unless `invalid` names what is wrong; under mutex_.
  void AppendLocked(std::string_view name, const std::vector<Parameter>& parameters,
                    const std::string& invalid, std::int64_t timeMillis);
  void Compact();                           // the service's thread
  void RequestUpload(double delaySeconds);  // the service's thread
  void Upload();                            // the service's thread
  void OnUploadAnswer(std::uint64_t lastSeq, std::size_t count, const HttpResponse& response);
  std::string UploadStateText() const;  // under mutex_

  AnalyticsOptions options_;
  MainThreadQueue& mainThread_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<HttpClient> http_;
  std::string journalPath_;
  std::string statePath_;
  std::string clientId_;
  int journalFd_ = -1;

  mutable std::mutex mutex_;  // the journal's end, the sequence and the queue
  std::uint64_t lastSeq_ = 0;
  std::uint64_t acceptedSeq_ = 0;
  std::deque<Unsent> unsent_;     // not yet accepted, oldest first; kept also without a collector
  std::size_t journalLines_ = 0;  // lines in the journal file
  bool compactScheduled_ = false;

  // Touched only on the service's thread.
  bool uploadScheduled_ = false;
  bool uploading_ = false;
  int failedUploads_ = 0;
};

}  // namespace sdk::analytics
