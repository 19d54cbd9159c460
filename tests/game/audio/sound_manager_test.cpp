// The sound player: the music's speed and the mixer's inverse "Pitch" per combo, music switches that
// restart the track, and each effect played once, overlapping, on the effects source.
#include "game/audio/sound_manager.h"

#include "tests/game/run/run_world.h"
#include <gtest/gtest.h>

#include <functional>

namespace {

using engine::AudioEvent;

// Drives a SoundManager inside a real engine and checks two views of each call: the state of its
// audio sources and the commands that reached the recording null backend. SoundWorld's constructor
// builds the rig into the engine and ticks once with no time passing, so playback starts from
// zero. The tests call the manager, then filter the recorder's events by kind and source id to
// tell music from effects. Events pile up until Clear, so a test that counts them either clears
// first or counts the running total.
struct SoundWorld {
  SoundWorld() {
    audio.Build(eng);
    eng.Tick(0.0f);
  }
  engine::NullAudioBackend& recorder() { return *engine::AudioSystem::Of(eng).recorder(); }
  // The music source's Play commands, by clip name.
  std::vector<std::string> MusicPlays() {
    std::vector<std::string> out;
    for (const AudioEvent& e : recorder().EventsOf(AudioEvent::Kind::Play))
      if (e.source == audio.music->id()) out.push_back(e.clip);
    return out;
  }
  // Declared before the rig, so it is constructed first and destroyed last; the rig is built into
  // it.
  engine::Engine eng;
  runtest::SoundRig audio;
};

TEST(SoundManager, ChangeSoundSpeedSetsTheMusicPitchAndItsInverseOnTheMixer) {
  struct Case {
    int combo;
    float pitch, mixerPitch;
  };
  SoundWorld w;
  w.audio.sound->OnPlay();
  // Each combo level above 1 adds 0.0125 to the pitch: combo 5 gives 1 + 4 * 0.0125 = 1.05, and
  // the mixer gets 1 / 1.05 = 0.95238. The order matters too, since each case differs from the one
  // before and so has a change to send.
  for (Case c : {Case{5, 1.05f, 0.95238f}, Case{3, 1.025f, 0.97561f}, Case{2, 1.0125f, 0.98765f},
                 Case{1, 1.0f, 1.0f}}) {
    SCOPED_TRACE(c.combo);
    // Drops the events of OnPlay and of earlier cases, so the counts of one below belong to this
    // call alone.
    w.recorder().Clear();
    w.audio.sound->ChangeSoundSpeed(c.combo);
    EXPECT_FLOAT_EQ(w.audio.music->pitch(), c.pitch);
    EXPECT_NEAR(w.audio.MixerPitch(), c.mixerPitch, 1e-5f);
    EXPECT_NEAR(w.audio.music->outputAudioMixerGroup()->pitchShift(), c.mixerPitch, 1e-5f);
    // Both reach the backend while the music plays.
    std::vector<AudioEvent> pitches;
    for (const AudioEvent& e : w.recorder().EventsOf(AudioEvent::Kind::Pitch))
      if (e.source == w.audio.music->id()) pitches.push_back(e);
    ASSERT_EQ(pitches.size(), 1u);
    EXPECT_FLOAT_EQ(pitches[0].pitch, c.pitch);
    auto params = w.recorder().EventsOf(AudioEvent::Kind::MixerParameter);
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].parameter, "Pitch");
    EXPECT_NEAR(params[0].value, c.mixerPitch, 1e-5f);
  }
  EXPECT_FLOAT_EQ(w.audio.effects->pitch(), 1.0f) << "effects keep their speed";
}

TEST(SoundManager, AMusicSwitchRestartsTheTrackAlsoWhenItIsAlreadyPlaying) {
  SoundWorld w;
  SoundManager& s = *w.audio.sound;
  s.OnMenu();
  w.eng.Tick(0.5f);
  s.OnPlay();
  EXPECT_EQ(w.audio.music->clip()->name(), "music_play");
  w.eng.Tick(0.5f);
  w.eng.Tick(0.5f);
  // Proves the track has moved on; without it the zero after the second OnPlay would say nothing.
  ASSERT_GT(w.audio.music->playbackTime(), 0.5f);
  s.PlayWin();  // an effect is not cut by the music
  s.OnPlay();
  EXPECT_EQ(w.audio.music->playbackTime(), 0.0f) << "from the beginning";
  EXPECT_TRUE(w.audio.music->isPlaying());
  s.OnGameOver();
  s.OnGameOver();
  // Five calls, five Play commands: a repeated request is not swallowed because its clip is
  // already on.
  EXPECT_EQ(w.MusicPlays(), (std::vector<std::string>{"music_menu", "music_play", "music_play",
                                                      "music_game_over", "music_game_over"}));
  EXPECT_EQ(w.audio.effects->oneShotsPlaying(), 1);
}

TEST(SoundManager, EachEffectPlaysItsClipOnceOverWhateverPlays) {
  SoundWorld w;
  SoundManager& s = *w.audio.sound;
  auto custom = runtest::Clip("custom");
  const std::pair<std::function<void()>, const char*> calls[] = {
      {[&] { s.PlayButton(); }, "button"},
      {[&] { s.PlayWin(); }, "win"},
      {[&] { s.PlayLoseRight(); }, "lose_right"},
      {[&] { s.PlayLoseLeft(); }, "lose_left"},
      {[&] { s.PlayBuy(); }, "buy"},
      {[&] { s.PlayNotEnoughtMoney(); }, "not_enough_money"},
      {[&] { s.PlayHit(); }, "hit"},
      {[&] { s.PlaySound(custom); }, "custom"},
  };
  int n = 0;
  for (const auto& [call, clip] : calls) {
    SCOPED_TRACE(clip);
    call();
    auto shots = w.recorder().EventsOf(AudioEvent::Kind::OneShot);
    // The recorder is not cleared between calls, so the total grows by exactly one and the last
    // event is this call's.
    ASSERT_EQ(shots.size(), static_cast<size_t>(++n));
    EXPECT_EQ(shots.back().clip, clip);
    EXPECT_EQ(shots.back().source, w.audio.effects->id());
    EXPECT_FLOAT_EQ(shots.back().volume, 1.0f);
  }
  // No tick runs inside the loop, so no clip has had time to end and all eight still count as
  // playing.
  EXPECT_EQ(w.audio.effects->oneShotsPlaying(), n) << "they overlap";
  EXPECT_TRUE(w.MusicPlays().empty());
}

}  // namespace
