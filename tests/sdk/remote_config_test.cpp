// The remote tuning service against a real HTTP server on 127.0.0.1, on the simulated clock.
#include "sdk/remote_config/remote_config.h"

#include "engine/core/log.h"
#include "sdk/dispatch/scheduler.h"
#include "sdk/dispatch/worker.h"

#include "tests/sdk/test_support.h"
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>

namespace {

using sdk::remote_config::ConfigValue;
using sdk::remote_config::FetchFailureReason;
using sdk::remote_config::FetchStatus;
using sdk::remote_config::RemoteConfig;
using sdk::remote_config::Scalar;
using sdk::remote_config::ValueSource;

// Runs the remote tuning service against a local HTTP server whose routes each give one kind of
// answer, good or bad. The server answers on real threads while the service's worker and
// main-thread queue are stepped by the simulated loop, so waiting means running frames until a
// condition holds. Each service a test makes shares one data folder, which lets a second one stand
// for the next launch of the game. A value passes through three stages: the default, the fetched
// document, and the values in force after Activate. The log is captured throughout, because
// failures are judged by the line they write as well as by their status.
class RemoteConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto serve = [this](const char* path, std::function<void(httplib::Response&)> answer) {
      // The answer is captured by value, since the route is called long after SetUp and this
      // helper have returned.
      server.Routes().Get(path, [this, answer](const httplib::Request&, httplib::Response& res) {
        // Counts requests that really reached the server; the throttling and cache tests use it to
        // prove that none was sent.
        ++hits;
        answer(res);
      });
    };
    serve("/tuning.json", [this](httplib::Response& res) {
      std::lock_guard lock(mutex);
      res.set_content(document, "application/json");
    });
    serve("/busy", [](httplib::Response& res) {
      res.status = 429;
      res.set_header("Retry-After", "120");
    });
    serve("/unavailable", [](httplib::Response& res) {
      res.status = 503;
      res.set_header("Retry-After", "30");
    });
    // The first wait is too long for a 64-bit integer. The second is the largest signed one, which
    // would overflow as soon as it was turned into milliseconds.
    for (const auto& [path, wait] : {std::pair{"/busy-for-ever", "99999999999999999999999"},
                                     std::pair{"/busy-for-ages", "9223372036854775807"}}) {
      serve(path, [wait = std::string(wait)](httplib::Response& res) {
        res.status = 429;
        res.set_header("Retry-After", wait);
      });
    }
    serve("/busy-no-retry", [](httplib::Response& res) { res.status = 429; });
    serve("/error", [](httplib::Response& res) { res.status = 500; });
    serve("/slow", [](httplib::Response& res) {
      // Three times the 0.2 s timeout that Make sets, so the client has given up before the answer
      // is sent.
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      res.set_content(R"({"LevelGoal":99})", "application/json");
    });
    serve("/not-json",
          [](httplib::Response& res) { res.set_content(R"({"LevelGoal": 1)", "application/json"); });
    serve("/array", [](httplib::Response& res) { res.set_content("[1,2]", "application/json"); });
    serve("/nested",
          [](httplib::Response& res) { res.set_content(R"({"LevelGoal":{"x":1}})", "application/json"); });
    // 1e400 is beyond the largest double, about 1.8e308, so the parser refuses it, and the test
    // below expects the same message as for broken JSON.
    serve("/overflow",
          [](httplib::Response& res) { res.set_content(R"({"LevelGoal":1e400})", "application/json"); });
    // Last, so that every route is in place before the first request can come.
    server.Start();
  }

  // Changes what /tuning.json answers from now on; the lock is the one its handler takes on the
  // server's thread.
  void Serve(std::string text) {
    std::lock_guard lock(mutex);
    document = std::move(text);
  }

  // Builds a service on the fixture's folder, clock and main-thread queue. Whatever an earlier one
  // stored in that folder is in force before this one has fetched anything.
  std::unique_ptr<RemoteConfig> Make(const std::string& url) {
    sdk::remote_config::RemoteConfigOptions options;
    options.url = url;
    options.dataDir = dir.path;
    options.timeoutSeconds = 0.2;
    auto config = std::make_unique<RemoteConfig>(options, sdk::MakeWorker("remote_config", loop.clock),
                                                 loop.mainThread);
    // The integers are written as std::int64_t so that they are stored as integers, while 2.0 is
    // stored as a double.
    config->SetDefaults({{"LevelGoal", std::int64_t{50}}, {"MaxGoal", std::int64_t{500}}, {"MinSpeed", 2.0}});
    return config;
  }

  // One fetch, run frame by frame until its main-thread continuation has run.
  sdk::Task<void> Fetch(RemoteConfig& config, double cacheExpiration = 0.0) {
    sdk::Task<void> task = config.Fetch(cacheExpiration);
    bool continued = false;
    // Waits for the continuation rather than for the task's end, so the main-thread queue has been
    // drained when this returns.
    task.ContinueOnMainThread([&](const sdk::Task<void>&) { continued = true; });
    EXPECT_TRUE(loop.RunUntil([&] { return continued; }));
    return task;
  }

  // Stores LevelGoal = 10 as activated values in the data folder, as an earlier launch would.
  void ActivateEarlierLaunch() {
    Serve(R"({"LevelGoal":10})");
    auto earlier = Make(server.Url("/tuning.json"));
    // In a helper ASSERT leaves just the helper; a test that calls it goes on and fails at its own
    // checks.
    ASSERT_TRUE(Fetch(*earlier).IsCompletedSuccessfully());
    ASSERT_TRUE(earlier->Activate());
  }

  engine::LogCapture log;
  TempDir dir;
  sdk_test::TestServer server;
  sdk_test::SimLoop loop;
  std::mutex mutex;
  std::string document = "{}";
  // Atomic because the handlers raise it on the server's threads while the test reads it; the
  // mutex above guards the document.
  std::atomic<int> hits{0};
};

TEST_F(RemoteConfigTest, FetchedValuesAnswerOnlyOnceActivatedAndDefaultsFillTheRest) {
  // Big is 2^32 + 1, which would come back as 1 if it were cut to 32 bits. MaxGoal is text where
  // its default is an integer, for the unreadable case further down.
  Serve(R"({"LevelGoal":10,"MinSpeed":2.5,"TestDeviceIds":"A,,B","Big":4294967297,"MaxGoal":"lots"})");
  auto config = Make(server.Url("/tuning.json"));
  EXPECT_EQ(config->GetValue("LevelGoal").AsInt64(), 50);
  EXPECT_EQ(config->GetValue("LevelGoal").Source(), ValueSource::Default);

  const sdk::Task<void> task = Fetch(*config);
  EXPECT_TRUE(task.IsCompletedSuccessfully());
  const auto info = config->Info();
  EXPECT_EQ(info.status, FetchStatus::Success);
  // On success this field holds Invalid, which here stands for no failure at all.
  EXPECT_EQ(info.failureReason, FetchFailureReason::Invalid);
  // Asked at simulated time 0, answered at the fixed simulated latency of 0.2 s.
  EXPECT_EQ(info.lastFetchMillis, sdk::SimClock::kDefaultStartUnixMillis + 200);
  EXPECT_EQ(config->GetValue("LevelGoal").AsInt64(), 50);  // fetched, not yet active

  // True when fetched values were put in force; a second call finds nothing new and says false.
  EXPECT_TRUE(config->Activate());
  EXPECT_FALSE(config->Activate());  // nothing new since
  EXPECT_EQ(config->GetValue("LevelGoal").AsInt64(), 10);
  EXPECT_EQ(config->GetValue("LevelGoal").Source(), ValueSource::Remote);
  EXPECT_EQ(config->GetValue("MinSpeed").AsDouble(), 2.5);
  EXPECT_EQ(config->GetValue("TestDeviceIds").AsText(), "A,,B");
  EXPECT_EQ(config->GetValue("Big").AsInt64(), 4294967297);

  // Drops what the fetch and activation logged, so the counts below concern the reads alone.
  log.Clear();
  EXPECT_EQ(config->GetValue("MaxGoal").AsInt64(), 500);  // "lots" is no integer: the default, one warning
  EXPECT_EQ(
      log.Count("value of 'MaxGoal' (\"lots\") cannot be read as an integer; answering the default 500"), 1);
  EXPECT_EQ(log.Lines().size(), 1u);

  // Neither fetched nor given a default: the source is Static and each view answers the zero of
  // its type, without a warning.
  const ConfigValue unknown = config->GetValue("NoSuchKey");
  EXPECT_EQ(unknown.Source(), ValueSource::Static);
  EXPECT_EQ(unknown.AsInt64(), 0);
  EXPECT_EQ(unknown.AsText(), "");
  EXPECT_EQ(log.Lines().size(), 1u);  // a key nobody knows is not a bad value
}

TEST_F(RemoteConfigTest, ActivatedValuesSurviveARestartAndAnswerWhenTheServerIsDown) {
  ActivateEarlierLaunch();
  // A second service on the same folder, with a server that cannot be reached: the 10 below can
  // only have come from the stored file.
  auto config = Make(sdk_test::DeadUrl("/tuning.json"));
  EXPECT_EQ(config->GetValue("LevelGoal").AsInt64(), 10);
  const sdk::Task<void> task = Fetch(*config);
  EXPECT_TRUE(task.IsFaulted());
  EXPECT_EQ(config->Info().status, FetchStatus::Failure);
  EXPECT_EQ(config->Info().failureReason, FetchFailureReason::Error);
  // A failed fetch brings nothing to activate, and the values already in force stay as they were.
  EXPECT_FALSE(config->Activate());
  EXPECT_EQ(config->GetValue("LevelGoal").AsInt64(), 10);
  EXPECT_EQ(config->GetValue("MaxGoal").AsInt64(), 500);
  // No temporary file may be left beside the store once it has been written.
  EXPECT_FALSE(std::filesystem::exists(dir.File("remote_config.json.tmp")));
}

TEST_F(RemoteConfigTest, FailedFetchesSayWhyInOneLineAndKeepTheActiveValues) {
  struct Case {
    std::string url;
    std::string logged;
  };
  // Each text is a part of the expected line. For the slow and the unreachable server it stops at
  // the word failed, leaving the network's own reason open.
  const std::vector<Case> cases = {
      {server.Url("/error"), "answered HTTP 500"},
      {server.Url("/slow"), "fetching " + server.Url("/slow") + " failed"},
      {server.Url("/not-json"), "is not valid: it is not JSON"},
      {server.Url("/array"), "is not valid: the document is an array, not an object"},
      {server.Url("/nested"), "is not valid: the value of 'LevelGoal' is an object"},
      {server.Url("/overflow"), "is not valid: it is not JSON"},
      {server.Url("/busy-no-retry"), "answered HTTP 429 without a readable Retry-After"},
      {sdk_test::DeadUrl("/tuning.json"), "fetching http://127.0.0.1:1/tuning.json failed"},
  };
  // Puts 10 in force first, so that the last check of each case can tell a kept value from the
  // default of 50.
  ActivateEarlierLaunch();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto config = Make(c.url);
    log.Clear();
    const sdk::Task<void> task = Fetch(*config);
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_EQ(config->Info().status, FetchStatus::Failure);
    EXPECT_EQ(config->Info().failureReason, FetchFailureReason::Error);
    EXPECT_EQ(log.Count(c.logged), 1);
    // Together with the count above: the expected line was written once and nothing else was
    // logged.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_FALSE(config->Activate());
    EXPECT_EQ(config->GetValue("LevelGoal").AsInt64(), 10);
  }
}

TEST_F(RemoteConfigTest, ARetryAfterAnswerThrottlesFetchesWithoutAskingTheServer) {
  const std::vector<std::pair<std::string, int>> cases = {{"/busy", 120}, {"/unavailable", 30}};
  for (const auto& [path, seconds] : cases) {
    SCOPED_TRACE(path);
    // The second case begins while the first service is still being told to wait 120 s, yet it
    // reaches its own route, so a throttle belongs to the service that received it and not to the
    // shared folder.
    auto config = Make(server.Url(path));
    const double asked = loop.now;
    EXPECT_TRUE(Fetch(*config).IsFaulted());
    const auto info = config->Info();
    EXPECT_EQ(info.status, FetchStatus::Failure);
    EXPECT_EQ(info.failureReason, FetchFailureReason::Throttled);
    // The wait counts from the arrival of the answer, 0.2 s after asking, and not from the
    // request. For /busy that adds 120 * 1000 = 120000 ms.
    EXPECT_EQ(info.throttledUntilMillis, loop.clock.UnixMillis(asked + 0.2) + seconds * 1000);

    const int before = hits;
    EXPECT_TRUE(Fetch(*config).IsFaulted());
    // The second fetch fails on the spot: it is refused by the service itself, and the server sees
    // no request.
    EXPECT_EQ(hits, before);
    EXPECT_EQ(config->Info().failureReason, FetchFailureReason::Throttled);

    // One second more than the wait, so the throttle has run out and the next fetch goes to the
    // server again.
    loop.RunFor(seconds + 1.0);
    Fetch(*config);
    EXPECT_EQ(hits, before + 1);
  }
}

// Once a double-to-integer overflow: a huge wait is capped at a day.
TEST_F(RemoteConfigTest, AHugeRetryAfterThrottlesForADayAtMost) {
  for (const char* path : {"/busy-for-ever", "/busy-for-ages"}) {
    SCOPED_TRACE(path);
    auto config = Make(server.Url(path));
    const double asked = loop.now;
    EXPECT_TRUE(Fetch(*config).IsFaulted());
    EXPECT_EQ(config->Info().failureReason, FetchFailureReason::Throttled);
    // A day is 86400 s, or 86400000 ms, and both waits come out at exactly this cap.
    EXPECT_EQ(config->Info().throttledUntilMillis, loop.clock.UnixMillis(asked + 0.2) + 86400 * 1000);
  }
}

TEST_F(RemoteConfigTest, StatusStaysPendingWhileALaterFetchIsStillRunning) {
  Serve(R"({"LevelGoal":10})");
  auto config = Make(server.Url("/tuning.json"));
  sdk::Task<void> first = config->Fetch(0.0);
  EXPECT_EQ(config->Info().status, FetchStatus::Pending);
  // Sets the two fetches 0.1 s apart. With the 0.2 s latency the first ends at about 0.2 and the
  // second no earlier than 0.3, so there is a moment with one done and one running.
  loop.RunFor(0.1);
  sdk::Task<void> second = config->Fetch(0.0);
  // Filled in by the continuation, so it records the status at that moment and its being set also
  // tells the loop when to stop.
  std::optional<FetchStatus> seenByFirst;
  first.ContinueOnMainThread([&](const sdk::Task<void>&) { seenByFirst = config->Info().status; });
  ASSERT_TRUE(loop.RunUntil([&] { return seenByFirst.has_value(); }));
  EXPECT_TRUE(first.IsCompletedSuccessfully());
  EXPECT_FALSE(second.IsCompleted());
  EXPECT_EQ(*seenByFirst, FetchStatus::Pending);
  ASSERT_TRUE(loop.RunUntil([&] { return second.IsCompleted(); }));
  EXPECT_EQ(config->Info().status, FetchStatus::Success);
}

TEST_F(RemoteConfigTest, AFetchYoungerThanTheCacheExpirationIsNotRepeated) {
  Serve(R"({"LevelGoal":10})");
  auto config = Make(server.Url("/tuning.json"));
  Fetch(*config, 0.0);
  EXPECT_EQ(hits, 1);
  // The previous fetch is far younger than 3600 s, so this one succeeds with no request. An
  // expiration of 0 asks the server again, as the next fetch shows.
  EXPECT_TRUE(Fetch(*config, 3600.0).IsCompletedSuccessfully());
  EXPECT_EQ(hits, 1);
  Fetch(*config, 0.0);
  EXPECT_EQ(hits, 2);
}

TEST_F(RemoteConfigTest, ADamagedStoreIsKeptAsideAndTheDefaultsAnswer) {
  // Text that breaks off in the middle of a value, like a store that was not completely written.
  sdk_test::WriteText(dir.File("remote_config.json"), R"({"format":1,"values":{"LevelGoal":)");
  auto config = Make(sdk_test::DeadUrl("/tuning.json"));
  // Checked before any fetch or read: making the service is enough to find the damage and report
  // it.
  EXPECT_EQ(log.Count("remote_config.json is damaged"), 1);
  EXPECT_TRUE(std::filesystem::exists(dir.File("remote_config.json.damaged")));
  // The bad file is moved and not copied, so the next launch does not trip over it again.
  EXPECT_FALSE(std::filesystem::exists(dir.File("remote_config.json")));
  EXPECT_EQ(config->GetValue("LevelGoal").AsInt64(), 50);
}

// How each view reads each kind of value, and what a value that cannot be read answers.
TEST(ConfigValueViews, UnreadableValuesAnswerTheDefaultWithOneWarning) {
  // One value seen through one view: what the server sent, the default, how it is read, the text
  // that must come out and how many warnings the read may log. An empty optional means that side
  // has no value.
  struct Case {
    const char* what;
    std::optional<Scalar> remote;
    std::optional<Scalar> fallback;
    std::function<std::string(const ConfigValue&)> read;
    std::string expected;
    int warnings;
  };
  auto asLong = [](const ConfigValue& v) { return std::to_string(v.AsInt64()); };
  // Turned into text by the service's own ReadText, which gives 0.5 and 1e+20 where std::to_string
  // would give 0.500000 and a long row of digits.
  auto asDouble = [](const ConfigValue& v) { return sdk::remote_config::ReadText(Scalar(v.AsDouble())); };
  auto asText = [](const ConfigValue& v) { return v.AsText(); };
  auto asBool = [](const ConfigValue& v) { return std::string(v.AsBool() ? "true" : "false"); };
  using I = std::int64_t;
  // A number converts when nothing is lost: 3.0 reads as 3, but 0.5 is not cut to 0, and 1e20 is
  // past the 64-bit limit of about 9.2e18, so both answer the default. The defaults differ from
  // the remote values, apart from the word read as bool, where the warning shows that the default
  // answered. If the default is absent or unreadable too, the answer is zero, still with a single
  // warning.
  const std::vector<Case> cases = {
      {"integer", Scalar(I{7}), Scalar(I{1}), asLong, "7", 0},
      {"whole double as integer", Scalar(3.0), Scalar(I{1}), asLong, "3", 0},
      {"fraction as integer", Scalar(0.5), Scalar(I{7}), asLong, "7", 1},
      {"huge double as integer", Scalar(1e20), Scalar(I{5}), asLong, "5", 1},
      {"huge double as double", Scalar(1e20), Scalar(I{5}), asDouble, "1e+20", 0},
      {"integer text as integer", Scalar(std::string("-12")), Scalar(I{1}), asLong, "-12", 0},
      {"word as integer", Scalar(std::string("abc")), Scalar(I{50}), asLong, "50", 1},
      {"word as integer, no default", Scalar(std::string("abc")), std::nullopt, asLong, "0", 1},
      {"unreadable default", std::nullopt, Scalar(std::string("abc")), asLong, "0", 1},
      {"decimal text as double (any locale)", Scalar(std::string("0.5")), Scalar(1.0), asDouble, "0.5", 0},
      {"nan text as double", Scalar(std::string("nan")), Scalar(0.25), asDouble, "0.25", 1},
      {"inf text as double", Scalar(std::string("inf")), Scalar(0.25), asDouble, "0.25", 1},
      {"true as integer", Scalar(true), Scalar(I{0}), asLong, "1", 0},
      {"integer as text", Scalar(I{12}), std::nullopt, asText, "12", 0},
      {"double as text", Scalar(0.1), std::nullopt, asText, "0.1", 0},
      {"true as text", Scalar(true), std::nullopt, asText, "true", 0},
      {"word as bool", Scalar(std::string("yes")), Scalar(true), asBool, "true", 1},
      {"zero as bool", Scalar(I{0}), Scalar(true), asBool, "false", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture for each case, so warnings do not add up from one to the next.
    engine::LogCapture log;
    const ConfigValue value("Key", c.remote, c.fallback);
    EXPECT_EQ(c.read(value), c.expected);
    EXPECT_EQ(log.Count("'Key'"), c.warnings);
    // The total must match as well, so a warning that fails to name the key cannot slip through.
    EXPECT_EQ(static_cast<int>(log.Lines().size()), c.warnings);
  }
}

}  // namespace
