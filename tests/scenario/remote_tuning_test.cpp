// The program with remote tuning from a real HTTP server on 127.0.0.1: twinchop --headless --bot
// --remote-config URL plays level 1 with the goal the served LevelGoal gives, and with the server
// down plays with the values activated on the earlier launch (same data folder).
#include "tests/game/services/local_server.h"
#include "tests/support/program.h"
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs the program; answers its report, or null when it did not exit with 0.
nlohmann::json PlayWithTuning(const std::string& dataDir, const std::string& url, const std::string& report) {
  const testsupport::ProgramOutcome o =
      testsupport::RunProgram({TWINCHOP_BINARY, "--headless", "--bot", "--seed", "3", "--data-dir", dataDir,
                               "--remote-config", url, "--report", report, "--log", report + ".log"});
  if (o.status != 0) return nullptr;
  std::ifstream in(report);
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str(), nullptr, false);
}

TEST(RemoteTuning, ServedLevelGoalSetsLevelOneAndOutlivesTheServer) {
  TempDir dir;
  const std::string data = dir.File("data");
  auto server = std::make_unique<servicetest::LocalServer>();
  server->Routes().Get("/tuning.json", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"LevelGoal": 10})", "application/json");
  });
  server->Start();
  const std::string url = server->Url("/tuning.json");

  const nlohmann::json online = PlayWithTuning(data, url, dir.File("online.json"));
  ASSERT_TRUE(online.is_object()) << "the program failed or wrote no report";
  ASSERT_FALSE(online["attempts"].empty());
  EXPECT_EQ(online["attempts"][0]["level"], 1);
  EXPECT_EQ(online["attempts"][0]["goal"], 30) << "10 x 1 + 20";
  EXPECT_EQ(online["attempts"][0]["result"], "win");

  server.reset();  // the same URL now refuses connections
  const nlohmann::json offline = PlayWithTuning(data, url, dir.File("offline.json"));
  ASSERT_TRUE(offline.is_object());
  // The first launch won level 1, so this one plays level 2: 10 x 2 + 20 with the earlier launch's values.
  EXPECT_EQ(offline["attempts"][0]["level"], 2);
  EXPECT_EQ(offline["attempts"][0]["goal"], 40) << "the values activated on the earlier launch";

  const nlohmann::json fresh = PlayWithTuning(dir.File("fresh"), url, dir.File("fresh.json"));
  ASSERT_TRUE(fresh.is_object());
  EXPECT_EQ(fresh["attempts"][0]["goal"], 70) << "a first launch offline plays the built-in tuning";
}

}  // namespace
