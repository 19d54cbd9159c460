// What the in-process session scenarios share: a headless session of the program on a data folder of its
// own, a player stored at a level, an optional script, and stepping until something holds.
#pragma once

#include "app/session.h"
#include "engine/engine.h"

#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

struct HeadlessSession {
  TempDir dir;
  app::Options options;
  std::unique_ptr<app::Session> session;

  // A player at `level` with `prefsValues` (more JSON members) stored.
  explicit HeadlessSession(int level, const std::string& prefsValues = {}) {
    std::ofstream(dir.File("prefs.json")) << R"({"format":1,"values":{"Level":)" << level
                                          << (prefsValues.empty() ? "" : ",") << prefsValues << "}}";
    options.headless = true;
    options.dataDir = dir.path;
  }
  void Script(const std::string& text) {
    options.scriptFile = dir.File("script.txt");
    std::ofstream(options.scriptFile) << text;
  }
  bool Init() {
    session = std::make_unique<app::Session>(options);
    std::string error;
    const bool ok = session->Init(&error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }
  engine::Engine& eng() { return session->engine(); }
  engine::Scene& scene() { return *eng().activeScene(); }
  double now() { return eng().time().time; }
};
