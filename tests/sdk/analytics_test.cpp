// The analytics service: the journal first, batched uploads to a real collector on 127.0.0.1 that
// fails and then accepts, recovery on the next launch, and the dependency check.
#include "sdk/analytics/analytics.h"

#include "engine/core/log.h"
#include "sdk/analytics/event_names.h"
#include "sdk/dispatch/scheduler.h"
#include "sdk/dispatch/worker.h"

#include "tests/sdk/test_support.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using nlohmann::json;
using sdk::analytics::Analytics;
using sdk::analytics::DependencyStatus;
using sdk::analytics::Parameter;

// Drives the analytics service against a local HTTP collector and checks what reaches the journal
// file and what gets uploaded. The collector answers 500 while failuresLeft is above zero, then
// stores each request body and answers 204. Make builds a service on the fixture's one temporary
// directory, so destroying a service and making another stands for the next launch, with journal
// and upload state carried over. Tests log events, run the simulated loop until nothing is unsent,
// then compare the accepted batches and the journal lines.
class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    collector.Routes().Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
      // The HTTP server runs this handler on a thread of its own, so the tests take the same mutex
      // to read accepted.
      std::lock_guard lock(mutex);
      if (failuresLeft > 0) {
        --failuresLeft;
        res.status = 500;
        return;
      }
      accepted.push_back(json::parse(req.body));
      res.status = 204;
    });
    collector.Start();
  }

  // An empty url means that there is no collector. Any earlier service should be gone before the
  // next is made, since both would use the same journal.
  std::unique_ptr<Analytics> Make(std::string url, DependencyStatus answer = DependencyStatus::Available,
                                  std::size_t maxBacklog = 10000) {
    sdk::analytics::AnalyticsOptions options;
    options.maxBacklog = maxBacklog;
    // How far the journal may outgrow the backlog before it is rewritten; the bound in the backlog
    // test counts on this 10.
    options.compactSlackLines = 10;
    options.dataDir = dir.path;
    options.collectorUrl = std::move(url);
    options.clientId = "client-1";
    options.dependencyAnswer = answer;
    options.timeoutSeconds = 0.5;
    options.batchSize = 25;
    return std::make_unique<Analytics>(options, sdk::MakeWorker("analytics", loop.clock), loop.mainThread);
  }

  // Parsed keeping the order of keys, as written.
  std::vector<nlohmann::ordered_json> Journal() {
    std::vector<nlohmann::ordered_json> lines;
    std::istringstream in(sdk_test::ReadText(dir.File("analytics.jsonl")));
    for (std::string line; std::getline(in, line);) {
      // With exceptions turned off, a damaged line becomes a discarded value and not an error, so
      // it still counts in the size of the result. Blank lines are left out.
      if (!line.empty()) lines.push_back(nlohmann::ordered_json::parse(line, nullptr, false));
    }
    return lines;
  }

  // The sequence numbers of every event the collector accepted, batch by batch.
  std::vector<std::vector<int>> AcceptedSeqs() {
    std::lock_guard lock(mutex);
    std::vector<std::vector<int>> batches;
    for (const json& body : accepted) {
      std::vector<int> seqs;
      for (const json& event : body["events"]) seqs.push_back(event["params"]["n"].get<int>());
      batches.push_back(seqs);
    }
    return batches;
  }

  engine::LogCapture log;
  TempDir dir;
  sdk_test::TestServer collector;
  sdk_test::SimLoop loop;
  std::mutex mutex;
  int failuresLeft = 0;
  std::vector<json> accepted;
};

TEST_F(AnalyticsTest, EachEventIsInTheJournalBeforeAnythingElseThenUploadedInTheCollectorsShape) {
  auto analytics = Make(collector.Url("/collect"));
  analytics->LogEvent(sdk::analytics::kEventTutorialBegin);
  analytics->LogEvent("level_up", "character", "knife");
  analytics->LogEvent(sdk::analytics::kEventSpendVirtualCurrency,
                      {Parameter(sdk::analytics::kParameterItemName, "Blue"),
                       Parameter(sdk::analytics::kParameterVirtualCurrencyName, "coin"),
                       Parameter(sdk::analytics::kParameterValue, std::int64_t{500})});

  // Nothing has run on the service's thread yet: the journal already holds all three.
  const auto journal = Journal();
  ASSERT_EQ(journal.size(), 3u);
  EXPECT_EQ(journal[0].dump(), R"({"seq":1,"time_ms":1704067200000,"name":"tutorial_begin","params":{}})");
  EXPECT_EQ(journal[1]["params"].dump(), R"({"character":"knife"})");
  EXPECT_EQ(journal[2]["seq"], 3);
  // Parameters keep their order, and integers stay integers.
  EXPECT_EQ(journal[2]["params"].dump(),
            R"({"item_name":"Blue","virtual_currency_name":"coin","value":500})");
  EXPECT_EQ(analytics->UnsentCount(), 3u);

  ASSERT_TRUE(loop.RunUntil([&] { return analytics->UnsentCount() == 0; }, 10.0));
  // Held to the end of the test, so accepted is read directly here: AcceptedSeqs would lock the
  // same non-recursive mutex again.
  std::lock_guard lock(mutex);
  ASSERT_EQ(accepted.size(), 1u);  // one batch
  EXPECT_EQ(accepted[0]["client_id"], "client-1");
  ASSERT_EQ(accepted[0]["events"].size(), 3u);
  EXPECT_EQ(accepted[0]["events"][2]["name"], "spend_virtual_currency");
  EXPECT_EQ(accepted[0]["events"][2]["params"]["value"], 500);
  // The journal keeps milliseconds and the collector gets microseconds, hence the factor of 1000.
  EXPECT_EQ(accepted[0]["events"][0]["timestamp_micros"], std::int64_t{1704067200000} * 1000);
}

TEST_F(AnalyticsTest, AFailingCollectorLosesNothingAndAcceptedEventsAreNotSentAgain) {
  // Two failures mean three tries, with waits of 2 s and then 4 s between them, which fits well
  // within the 30 s allowed below.
  failuresLeft = 2;
  auto analytics = Make(collector.Url("/collect"));
  for (int n = 1; n <= 3; ++n) analytics->LogEvent("chop", "n", std::int64_t{n});
  ASSERT_TRUE(loop.RunUntil([&] { return analytics->UnsentCount() == 0; }, 30.0));
  EXPECT_EQ(log.Count("uploading 3 event(s) to " + collector.Url("/collect") +
                      " failed (HTTP 500); next try in 2 s"),
            1);
  EXPECT_EQ(log.Count("failed (HTTP 500); next try in 4 s"), 1);
  EXPECT_EQ(AcceptedSeqs(), (std::vector<std::vector<int>>{{1, 2, 3}}));

  analytics->LogEvent("chop", "n", std::int64_t{4});
  ASSERT_TRUE(loop.RunUntil([&] { return analytics->UnsentCount() == 0; }, 10.0));
  // Leaves time for an unwanted repeat upload to show up before the batches are compared.
  loop.RunFor(5.0);
  EXPECT_EQ(AcceptedSeqs(), (std::vector<std::vector<int>>{{1, 2, 3}, {4}}));
  const json state = json::parse(sdk_test::ReadText(dir.File("analytics_upload.json")));
  // The highest sequence number accepted so far, kept on disk so that a later launch knows where
  // to go on.
  EXPECT_EQ(state["uploaded_seq"], 4);
}

TEST_F(AnalyticsTest, TheNextLaunchUploadsWhatThisOneCouldNotAndSkipsATornLine) {
  {
    auto offline = Make(sdk_test::DeadUrl("/collect"));
    offline->LogEvent("chop", "n", std::int64_t{1});
    offline->LogEvent("chop", "n", std::int64_t{2});
    loop.RunFor(2.0);
    EXPECT_EQ(offline->UnsentCount(), 2u);
  }
  // A crash in the middle of a write leaves half a line.
  {
    std::ofstream out(dir.File("analytics.jsonl"), std::ios::app);
    // No newline follows, so the next append would continue this broken line unless the service
    // starts a new one.
    out << R"({"seq":3,"time_ms":17040)";
  }
  auto next = Make(collector.Url("/collect"));
  EXPECT_EQ(log.Count("skipped 1 damaged line(s)"), 1);
  EXPECT_EQ(next->UnsentCount(), 2u);
  next->LogEvent("chop", "n", std::int64_t{3});
  // The torn line's number was never taken into account, so the new event gets 3 again, after the
  // intact 1 and 2.
  EXPECT_EQ(next->LastSequence(), 3u);
  ASSERT_TRUE(loop.RunUntil([&] { return next->UnsentCount() == 0; }, 10.0));
  EXPECT_EQ(AcceptedSeqs(), (std::vector<std::vector<int>>{{1, 2, 3}}));
  EXPECT_EQ(Journal().back()["seq"], 3);  // on a line of its own after the torn one
  next.reset();

  auto third = Make(collector.Url("/collect"));
  // The upload state was saved by the launch before, so the three events still in reach are not
  // queued a second time.
  EXPECT_EQ(third->UnsentCount(), 0u);
  loop.RunFor(3.0);
  EXPECT_EQ(AcceptedSeqs().size(), 1u);
}

TEST_F(AnalyticsTest, EventsWithInvalidNamesAreJournaledButNotUploaded) {
  auto analytics = Make(collector.Url("/collect"));
  analytics->LogEvent("bad name", "n", std::int64_t{1});
  // Here the event name is fine and the parameter name, with its space, is what bars the upload.
  analytics->LogEvent("game_exception", "Request Interstitial", "1");
  analytics->LogEvent("chop", "n", std::int64_t{3});
  EXPECT_EQ(log.Count("event name 'bad name' is not valid"), 1);
  EXPECT_EQ(log.Count("parameter name 'Request Interstitial' is not valid"), 1);
  const auto journal = Journal();
  ASSERT_EQ(journal.size(), 3u);
  // An event barred from upload carries this mark in the journal; a valid one has no such key at
  // all.
  EXPECT_EQ(journal[0]["upload"], false);
  EXPECT_FALSE(journal[2].contains("upload"));
  ASSERT_TRUE(loop.RunUntil([&] { return analytics->UnsentCount() == 0; }, 10.0));
  // The numbers 1 and 2 belong to the barred events, so their absence shows that neither was sent.
  EXPECT_EQ(AcceptedSeqs(), (std::vector<std::vector<int>>{{3}}));
}

TEST_F(AnalyticsTest, WithoutACollectorEventsOnlyGoToTheJournalAndLargeQueuesGoInBatches) {
  {
    auto local = Make("");
    for (int n = 1; n <= 30; ++n) local->LogEvent("chop", "n", std::int64_t{n});
    // Without a collector nothing counts as unsent, though all 30 events are in the journal and a
    // later launch with a collector does queue them.
    EXPECT_EQ(local->UnsentCount(), 0u);
    loop.RunFor(2.0);
  }
  EXPECT_EQ(Journal().size(), 30u);
  EXPECT_TRUE(AcceptedSeqs().empty());
  // A later launch with a collector sends them, 25 at most in one request.
  auto online = Make(collector.Url("/collect"));
  ASSERT_TRUE(loop.RunUntil([&] { return online->UnsentCount() == 0; }, 10.0));
  const auto batches = AcceptedSeqs();
  // With a batch size of 25, the 30 events go as 1 to 25 and 26 to 30.
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].size(), 25u);
  EXPECT_EQ(batches[1].front(), 26);
  EXPECT_EQ(batches[1].back(), 30);
}

// A collector that never answers must not grow the journal or the memory without end: the oldest
// events go first, a counter event says how many, and once accepted the journal is rewritten empty.
TEST_F(AnalyticsTest, AFailingCollectorKeepsABoundedBacklogAndSentEventsAreCompactedAway) {
  constexpr std::size_t kBacklog = 20;
  {
    auto offline = Make(sdk_test::DeadUrl("/collect"), DependencyStatus::Available, kBacklog);
    for (int n = 1; n <= 100; ++n) {
      offline->LogEvent("chop", "n", std::int64_t{n});
      EXPECT_LE(offline->UnsentCount(), kBacklog);
    }
    loop.RunFor(1.0);
  }
  // The backlog of 20, the 10 lines of slack set in Make, and one more line: 31 at most for 100
  // logged events.
  EXPECT_LE(Journal().size(), kBacklog + 10 + 1);
  auto next = Make(collector.Url("/collect"), DependencyStatus::Available, kBacklog);
  ASSERT_TRUE(loop.RunUntil([&] { return next->UnsentCount() == 0; }, 10.0));
  std::int64_t dropped = 0;
  std::vector<int> chops;
  {
    std::lock_guard lock(mutex);
    for (const json& body : accepted)
      for (const json& event : body["events"]) {
        // The counter event has "value" and no "n", so it must be told apart before "n" is read.
        // The values are added up because there may be more than one such event.
        if (event["name"] == Analytics::kDroppedEventName)
          dropped += event["params"]["value"].get<std::int64_t>();
        else
          chops.push_back(event["params"]["n"].get<int>());
      }
  }
  ASSERT_FALSE(chops.empty());
  EXPECT_GT(dropped, 0);
  // Every logged event is either uploaded or counted as dropped, so the two add up to 100.
  EXPECT_EQ(static_cast<std::int64_t>(chops.size()) + dropped, 100);
  EXPECT_EQ(chops.back(), 100);  // the newest are kept, in order
  // Holds only if the kept numbers have no gaps: 82 to 100, for instance, would have to be 19
  // events.
  EXPECT_EQ(chops.back() - chops.front() + 1, static_cast<int>(chops.size()));
  next.reset();
  // Read after the service is gone, so it checks the file as the next launch would find it.
  EXPECT_TRUE(Journal().empty());
}

TEST_F(AnalyticsTest, TheDependencyCheckAnswersOnTheMainThreadAfterAShortDelay) {
  for (const DependencyStatus answer : {DependencyStatus::Available, DependencyStatus::Missing}) {
    auto analytics = Make("", answer);
    std::optional<DependencyStatus> status;
    std::thread::id thread;
    const double asked = loop.now;
    double answeredAt = 0;
    analytics->CheckAndFixDependencies().ContinueOnMainThread([&](const sdk::Task<DependencyStatus>& t) {
      // A missing dependency is a normal result of the task, not a failure, so both answers are
      // read the same way.
      status = t.Result();
      thread = std::this_thread::get_id();
      answeredAt = loop.now;
    });
    ASSERT_TRUE(loop.RunUntil([&] { return status.has_value(); }, 5.0));
    EXPECT_EQ(*status, answer);
    EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_GE(answeredAt, asked + 0.3);
    // Allows two frames beyond the delay of 0.3 s, since the answer still has to get to the main
    // thread.
    EXPECT_LT(answeredAt, asked + 0.3 + 2 * loop.frameSeconds);
  }
  EXPECT_EQ(sdk::analytics::DependencyStatusName(DependencyStatus::Missing), "missing");
}

}  // namespace
