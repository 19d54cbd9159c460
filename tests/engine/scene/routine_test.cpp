// Waiting routines and delayed calls by name.
#include "engine/core/log.h"
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::ComponentOf;
using engine::Engine;
using engine::GameObject;
using engine::Routine;
using engine::Scene;

class Timed : public ComponentOf<Timed> {
 public:
  std::vector<std::string>* sink = nullptr;  // outlives the component
  Routine WaitThenMark(float seconds) {
    sink->push_back("begin@" + std::to_string(time().frameCount));
    co_await engine::Wait(seconds);
    sink->push_back("after@" + std::to_string(time().frameCount));
    co_await engine::NextFrame();
    sink->push_back("next@" + std::to_string(time().frameCount));
  }
  bool CallMethod(std::string_view name) override {
    if (name == "Ping") {
      sink->push_back("ping@" + std::to_string(time().frameCount));
      return true;
    }
    return false;
  }
};

struct RoutineFixture : ::testing::Test {
  Engine eng;
  Timed* timed = nullptr;
  std::vector<std::string> events;
  GameObject* obj = nullptr;
  void SetUp() override {
    eng.RegisterScene("A", [this](Scene& s) {
      obj = &s.CreateObject("t");
      timed = &obj->AddComponent<Timed>();
      timed->sink = &events;
    });
    eng.RegisterScene("B", [](Scene&) {});
    eng.LoadScene("A");
    eng.Tick(1.0f / 60);  // frame 0
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng.Tick(1.0f / 60);
  }
};

TEST_F(RoutineFixture, WaitResumesOnTheFrameItsTimeIsReachedThenNextFrameYieldsOne) {
  timed->StartRoutine(timed->WaitThenMark(0.3f));  // started after frame 0: time is 1/60
  Frames(30);
  // Started between frames at t = 1/60; 0.3 s later is 19/60, the time of frame 18 (18 frames on).
  EXPECT_EQ(events, (std::vector<std::string>{"begin@1", "after@18", "next@19"}));
  EXPECT_EQ(timed->RunningRoutines(), 0);
}

TEST_F(RoutineFixture, RoutineStopsWithItsObjectAndWithTheScene) {
  timed->StartRoutine(timed->WaitThenMark(0.1f));
  obj->SetActive(false);
  obj->SetActive(true);
  Frames(20);
  EXPECT_EQ(events, (std::vector<std::string>{"begin@1"}));

  events.clear();
  timed->StartRoutine(timed->WaitThenMark(0.1f));
  eng.LoadScene("B");
  Frames(20);  // the scene and the routine's frame went away: nothing resumes (and ASan sees no leak)
  EXPECT_EQ(events, (std::vector<std::string>{"begin@21"}));
}

TEST_F(RoutineFixture, EachInvokeSchedulesOneMoreCall) {
  timed->Invoke("Ping", 0.1f);
  timed->Invoke("Ping", 0.1f);
  timed->Invoke("Ping", 0.05f);
  EXPECT_TRUE(timed->IsInvoking("Ping"));
  Frames(10);
  EXPECT_EQ(events, (std::vector<std::string>{"ping@3", "ping@6", "ping@6"}));
  EXPECT_FALSE(timed->IsInvoking("Ping"));
}

TEST_F(RoutineFixture, DelayedCallsWaitWhileInactiveAndCanBeTakenAgainAfterTheLastRan) {
  timed->Invoke("Ping", 0.05f);
  obj->SetActive(false);
  Frames(10);
  EXPECT_TRUE(events.empty());
  obj->SetActive(true);
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"ping@11"}));
  Frames(5);  // nothing left to run for a while
  timed->Invoke("Ping", 0.0f);
  timed->StartRoutine(timed->WaitThenMark(0.0f));
  Frames(3);
  EXPECT_EQ(events, (std::vector<std::string>{"ping@11", "begin@17", "ping@17", "after@18", "next@19"}));
  events.clear();
  timed->Invoke("Ping", 0.0f);
  eng.activeScene()->Destroy(*obj);  // goes at the end of the frame, its call with it
  Frames(2);
  EXPECT_TRUE(events.empty());
}

TEST_F(RoutineFixture, InvokeOfAnUnknownOperationIsReported) {
  engine::LogCapture log;
  timed->Invoke("Nope", 0.0f);
  Frames(1);
  EXPECT_EQ(log.Count("has no operation Nope"), 1);
}

}  // namespace
