// One run of the program: the engine with the player's stored values, the game's content and services,
// the Game scene, and what drives it (the autoplayer, a script), ending with the report.
#pragma once

#include "app/options.h"
#include "app/report.h"
#include "app/script.h"

#include <memory>
#include <string>
#include <vector>

class RunLog;
namespace engine {
class AudioBackend;
class AudioClip;
class Engine;
class FileOps;
class PlatformServices;
}  // namespace engine

namespace app {

class Session {
 public:
  explicit Session(Options options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // What a backend with devices of its own (the browser's) hands over before Init, in place of the built-in
  // ones: the desktop's adapters or the recording platform, the audio backend, the file system under the
  // stored values. Null members keep the built-in one.
  struct Devices {
    std::unique_ptr<engine::PlatformServices> platform;
    std::unique_ptr<engine::AudioBackend> audio;
    engine::FileOps* storage = nullptr;  // not owned: it must outlive the session
    bool deferSoundBank = false;         // Init leaves the sounds to BuildSoundBank (a page's one thread)
  };
  void UseDevices(Devices devices);

  // Loads the data files and the stored values and builds the services. On bad input: false and a one-line
  // `error` (nothing stored has been touched).
  bool Init(std::string* error);
  // Synthesises the music and effects when Init left them (Devices::deferSoundBank); once. Until then a
  // sound asked for is a silent placeholder of the right length, never unfinished samples.
  void BuildSoundBank();
  // The bank's clips, music first (none before it is built), for a backend to load ahead of their first play.
  std::vector<std::shared_ptr<const engine::AudioClip>> SoundClips() const;
  // Plays headless until the attempt has ended (and its end screens would show), or a limit is reached.
  void RunHeadless();
  // One frame (1/60 s unless told). False once the attempt has ended and its end has played out.
  bool Step(float frameSeconds = 1.0f / 60.0f);
  // Whether the run has played what it was asked to (the --levels attempts; one headless by default).
  bool Done() const;
  // The app goes to the background: what the level earned is written and the store saves. (The loops
  // stop stepping while in the background; the run's own pause is PauseRun.)
  void EnterBackground();
  // Pauses the run that is on, as the HUD's pause button does (the page's back gesture, say); true when
  // this call paused it.
  bool PauseRun();
  // Whether --stop-at-tick has been reached (the progress was saved then; the run plays no more).
  bool Stopped() const;
  engine::Engine& engine();
  const RunLog& log() const;

  // Saves the stored values and writes the report when asked for. False with `error` when either fails.
  bool Finish(std::string* error);

  // The stored progress as the report gives it.
  struct ReportProgress Progress() const;

  struct State;  // the session's parts (engine, store, content, services), defined in session.cpp

 private:
  void AfterTick();  // counts the tick, writes its state line, stops at --stop-at-tick
  bool SaveAsInBackground();

  Options options_;
  Devices devices_;
  Script script_;
  std::unique_ptr<State> state_;
};

}  // namespace app
