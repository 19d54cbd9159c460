// The audio model: mixer parameters and groups, sources with overlapping one-shots, pitch changes, and the
// null backend's record.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/log.h"
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace engine;
using Kind = AudioEvent::Kind;

// Plays sources and changes mixers, then reads back what reached the backend from the recorder's
// list of events. The fixture opens an empty scene and runs a frame first; tests add sources to
// that scene, and Frame moves playback time on by a given number of seconds. Source state and
// recorded events are checked side by side, since a call can change one without the other. Mixer
// and clip rules that need no engine are tested without the fixture. Clips made here have a length
// but no samples.
std::shared_ptr<const AudioClip> Clip(const char* name, float seconds) {
  AudioClipDef def;
  def.name = name;
  def.lengthSeconds = seconds;
  return AudioClip::Create(std::move(def));
}

class AudioFixture : public ::testing::Test {
 protected:
  // The scene is loaded and one frame has run before a test body starts, so activeScene() is there
  // for Source. No source exists during that frame, so its 0.1 s does not count towards a playback
  // time.
  AudioFixture() {
    eng.RegisterScene("S", [](Scene&) {});
    eng.LoadScene("S");
    Frame();
    audio = &AudioSystem::Of(eng);
    record = audio->recorder();
  }
  void Frame(float seconds = 0.1f) { eng.Tick(seconds); }
  // The object's name is what the recorder reports as sourceName.
  AudioSource& Source(const char* name) {
    return eng.activeScene()->CreateObject(name).AddComponent<AudioSource>();
  }

  Engine eng;
  AudioSystem* audio = nullptr;
  // Belongs to the backend in use when the fixture was built. A test that installs another backend
  // has to ask the audio system for the recorder again.
  NullAudioBackend* record = nullptr;
};

TEST(AudioMixer, ExposedParametersDriveTheirGroups) {
  auto mixer = AudioMixer::Create("Music");
  auto music = mixer->AddGroup("Music");
  ASSERT_TRUE(mixer->ExposeParameter("Volume", *music, MixerTarget::Volume, 0));
  ASSERT_TRUE(mixer->ExposeParameter("Pitch", *music, MixerTarget::PitchShift, 1));
  EXPECT_EQ(&music->audioMixer(), mixer.get());
  EXPECT_EQ(music->parent(), &mixer->master());
  EXPECT_EQ(mixer->AddGroup("Music"), music);  // the same name answers the same group

  // An arbitrary start value, so that a GetFloat that answers true without writing would be
  // noticed.
  float v = 123;
  EXPECT_TRUE(mixer->SetFloat("Volume", -80));
  EXPECT_TRUE(mixer->GetFloat("Volume", v));
  EXPECT_FLOAT_EQ(v, -80);
  EXPECT_FLOAT_EQ(music->EffectiveGain(), 0);  // -80 dB is silence
  EXPECT_TRUE(mixer->SetFloat("Volume", -6));
  // Decibels become a linear factor: 10 to the power of -6/20 is about 0.5012. At -80 the formula
  // would still leave 0.0001, but the group answers exactly 0.
  EXPECT_NEAR(music->EffectiveGain(), 0.5012f, 1e-4f);
  EXPECT_TRUE(mixer->SetFloat("Pitch", 1 / 1.0125f));
  EXPECT_NEAR(music->EffectivePitchShift(), 0.98765f, 1e-5f);

  LogCapture log;
  EXPECT_FALSE(mixer->SetFloat("Volume", NAN));
  EXPECT_TRUE(mixer->GetFloat("Volume", v));
  EXPECT_FLOAT_EQ(v, -6);  // a rejected value changes nothing
  EXPECT_FALSE(mixer->SetFloat("Missing", 1));
  EXPECT_FALSE(mixer->GetFloat("Missing", v));
  // Refused because the name is already exposed, although the target is a different group. The
  // call after the next line is refused because the group belongs to another mixer.
  EXPECT_FALSE(mixer->ExposeParameter("Volume", mixer->master(), MixerTarget::Volume, 0));
  auto other = AudioMixer::Create("Other");
  EXPECT_FALSE(mixer->ExposeParameter("Stray", other->master(), MixerTarget::Volume, 0));

  // A group keeps its mixer alive.
  std::weak_ptr<AudioMixer> weak = mixer;
  // Drops the last direct handle to the mixer. The group handle still holds it, so the name can be
  // read through the group, and releasing that handle frees the mixer; a cycle between the two
  // would keep it alive.
  mixer.reset();
  ASSERT_FALSE(weak.expired());
  EXPECT_EQ(music->audioMixer().name(), "Music");
  music.reset();
  EXPECT_TRUE(weak.expired());
}

// Times add up to 0.1, 0.3 and 1.1 s. The shot of 0.25 s is over at the second mark and the one of
// 1 s at the third, while the looping music runs on to 1.1.
TEST_F(AudioFixture, OneShotsOverlapEachOtherAndTheMusic) {
  AudioSource& music = Source("music");
  music.clip(Clip("menu", 10));
  music.loop(true);
  AudioSource& effects = Source("effects");
  effects.volume(0.5f);
  music.Play();
  effects.PlayOneShot(Clip("hit", 0.25f));
  effects.PlayOneShot(Clip("win", 1.0f), 0.5f);
  EXPECT_EQ(effects.oneShotsPlaying(), 2);
  // One-shots count as playing even though the source has no clip of its own, and it goes back to
  // false when the last one has ended.
  EXPECT_TRUE(effects.isPlaying());
  EXPECT_EQ(effects.clip(), nullptr);  // one-shots leave the source's clip alone

  Frame(0.1f);
  Frame(0.2f);  // the short one is over, the long one still sounds
  EXPECT_EQ(effects.oneShotsPlaying(), 1);
  Frame(0.8f);
  EXPECT_EQ(effects.oneShotsPlaying(), 0);
  EXPECT_FALSE(effects.isPlaying());
  EXPECT_TRUE(music.isPlaying());
  EXPECT_NEAR(music.playbackTime(), 1.1f, 1e-4f);

  const auto plays = record->EventsOf(Kind::Play);
  const auto shots = record->EventsOf(Kind::OneShot);
  ASSERT_EQ(plays.size(), 1u);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(plays[0].clip, "menu");
  EXPECT_EQ(plays[0].sourceName, "music");
  EXPECT_TRUE(plays[0].loop);
  EXPECT_FALSE(plays[0].oneShot());
  EXPECT_EQ(shots[0].clip, "hit");
  EXPECT_EQ(shots[1].clip, "win");
  EXPECT_TRUE(shots[1].oneShot());
  EXPECT_FLOAT_EQ(shots[0].volume, 0.5f);
  EXPECT_FLOAT_EQ(shots[1].volume, 0.25f);  // source volume times the one-shot's scale
  // Both shots carry the identity of the one source that played them, which differs from that of
  // the music.
  EXPECT_EQ(shots[0].source, shots[1].source);
  EXPECT_NE(shots[0].source, plays[0].source);
  EXPECT_EQ(shots[0].frame, plays[0].frame);
}

TEST_F(AudioFixture, PitchChangesReachSourceMixerAndRecord) {
  auto mixer = audio->CreateMixer("MusicMixer");
  auto group = mixer->AddGroup("Music");
  mixer->ExposeParameter("Pitch", *group, MixerTarget::PitchShift, 1);
  AudioSource& music = Source("music");
  music.clip(Clip("play", 30));
  music.outputAudioMixerGroup(group);
  music.Play();
  // Drops what the setup recorded, so the counts below cover just the three rounds of the loop.
  record->Clear();

  // The way the game follows a combo: the music speeds up while the group's pitch is corrected back.
  const struct {
    int combo;
    float pitch;
  } cases[] = {{2, 1.0125f}, {5, 1.05f}, {1, 1.0f}};
  for (const auto& c : cases) {
    // A combo of 2 gives 1 + 1/80 = 1.0125 and a combo of 5 gives 1 + 4/80 = 1.05. The group gets
    // the reciprocal, so the product of the two stays 1.
    const float factor = 1 + static_cast<float>(c.combo - 1) / 80;
    music.pitch(factor);
    music.outputAudioMixerGroup()->audioMixer().SetFloat("Pitch", 1 / factor);
    EXPECT_FLOAT_EQ(music.pitch(), c.pitch);
    float p = 0;
    ASSERT_TRUE(mixer->GetFloat("Pitch", p));
    EXPECT_FLOAT_EQ(p, 1 / c.pitch);
  }
  const auto pitches = record->EventsOf(Kind::Pitch);
  const auto mixerChanges = record->EventsOf(Kind::MixerParameter);
  ASSERT_EQ(pitches.size(), 3u);
  ASSERT_EQ(mixerChanges.size(), 3u);
  EXPECT_FLOAT_EQ(pitches[1].pitch, 1.05f);
  EXPECT_EQ(mixerChanges[1].mixer, "MusicMixer");
  EXPECT_EQ(mixerChanges[1].group, "Music");
  EXPECT_EQ(mixerChanges[1].parameter, "Pitch");
  EXPECT_FLOAT_EQ(mixerChanges[1].value, 1 / 1.05f);

  // The position runs at the playback speed; the mixer's correction does not change it.
  music.pitch(2);
  Frame(0.1f);
  // 0.1 s at pitch 2 moves the position by 0.2 s.
  EXPECT_NEAR(music.playbackTime(), 0.2f, 1e-5f);
}

TEST_F(AudioFixture, MusicSwitchRestartsAndEndsStopTheSource) {
  AudioSource& music = Source("music");
  music.clip(Clip("play", 0.5f));
  music.Play();
  Frame(0.3f);
  music.Stop();
  music.clip(Clip("play", 0.5f));
  music.Play();  // the same track again starts from its beginning
  EXPECT_FLOAT_EQ(music.playbackTime(), 0);
  // Twice 0.3 s goes past the clip's 0.5 s, so the source stops on its own.
  Frame(0.3f);
  Frame(0.3f);  // a non-looping clip ends by itself
  EXPECT_FALSE(music.isPlaying());

  music.Play();
  music.Pause();
  Frame(0.3f);
  // Paused straight after Play, so the position stays at 0 although a frame has passed.
  EXPECT_FLOAT_EQ(music.playbackTime(), 0);
  EXPECT_TRUE(music.isPaused());
  music.UnPause();
  music.gameObject().SetActive(false);  // deactivating stops it
  EXPECT_FALSE(music.isPlaying());

  LogCapture log;
  music.Play();  // ignored, and said so
  EXPECT_TRUE(log.Contains("disabled or inactive"));
  // The list shows what is not recorded too: the clip that ran out adds no Stop, and the Play on
  // the inactive object adds nothing. The two Stops come from the explicit call and from the
  // deactivation.
  std::vector<Kind> kinds;
  for (const AudioEvent& e : record->events()) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Play, Kind::Stop, Kind::Play, Kind::Play, Kind::Pause,
                                      Kind::UnPause, Kind::Stop}));
}

TEST_F(AudioFixture, MutedSourcesPlaySilentlyAndVolumeChangesAreSent) {
  AudioSource& s = Source("s");
  s.clip(Clip("loop", 5));
  s.loop(true);
  // Muting before playback sends nothing by itself. Play then reports volume 0, and unmuting sends
  // the source's real volume of 1 as a change.
  s.mute(true);
  s.Play();
  s.mute(false);
  s.volume(0.4f);
  const auto& events = record->events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_FLOAT_EQ(events[0].volume, 0);
  EXPECT_EQ(events[1].kind, Kind::Volume);
  EXPECT_FLOAT_EQ(events[1].volume, 1);
  EXPECT_FLOAT_EQ(events[2].volume, 0.4f);
}

TEST_F(AudioFixture, NewBackendHearsAttachedMixersState) {
  auto mixer = audio->CreateMixer("Main");
  mixer->ExposeParameter("Volume", mixer->master(), MixerTarget::Volume, 0);
  mixer->SetFloat("Volume", -80);
  // Replaces the backend after the parameter was set. The new one is told the current value of
  // -80, not the default of 0, or it would play the group at the wrong level.
  audio->SetBackend(std::make_unique<NullAudioBackend>());
  NullAudioBackend* fresh = audio->recorder();
  ASSERT_NE(fresh, nullptr);
  ASSERT_EQ(fresh->events().size(), 1u);
  EXPECT_EQ(fresh->events()[0].parameter, "Volume");
  EXPECT_FLOAT_EQ(fresh->events()[0].value, -80);

  // A mixer made elsewhere reaches the backend once a source routes into it.
  auto loose = AudioMixer::Create("Loose");
  loose->ExposeParameter("Volume", loose->master(), MixerTarget::Volume, -3);
  AudioSource& s = Source("s");
  // Share turns the plain reference from master() into the handle that a source's output takes.
  s.outputAudioMixerGroup(loose->Share(loose->master()));
  s.PlayOneShot(Clip("click", 0.1f));
  EXPECT_TRUE(loose->attached());
  // One event is from Main when the backend was replaced, the other from Loose when it was
  // attached.
  EXPECT_EQ(fresh->EventsOf(Kind::MixerParameter).size(), 2u);
  EXPECT_EQ(fresh->EventsOf(Kind::OneShot).at(0).group, "Master");
}

TEST(AudioClip, BadDefinitionsFallBackAndSamplesSetTheLength) {
  LogCapture log;
  AudioClipDef bad;
  bad.name = "bad";
  bad.channels = 5;
  bad.sampleRate = 0;
  bad.lengthSeconds = -1;
  auto clip = AudioClip::Create(bad);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frequency(), 44100);
  EXPECT_FLOAT_EQ(clip->length(), 0);
  // Each of the three bad fields is reported on its own and replaced on its own: 1 channel, 44100
  // Hz and length 0.
  EXPECT_EQ(log.Count("AudioClip \"bad\""), 3);

  AudioClipDef pcm;
  pcm.name = "tone";
  pcm.channels = 2;
  pcm.sampleRate = 4;
  pcm.lengthSeconds = 99;                                     // the samples decide
  // Seven values in two channels make 3 whole frames, and the last value is dropped. At 4 frames
  // per second that is 0.75 s, and the 2.0 is limited to 1.0.
  pcm.samples = {0.5f, -0.5f, 2.0f, 0.0f, 0.1f, 0.1f, 0.2f};  // one partial frame, one value out of range
  auto tone = AudioClip::Create(pcm);
  EXPECT_EQ(tone->samplesPerChannel(), 3);
  EXPECT_FLOAT_EQ(tone->length(), 0.75f);
  EXPECT_FLOAT_EQ(tone->samples()[2], 1.0f);
}

TEST_F(AudioFixture, RecordIsBounded) {
  // With room for two events, five shots leave two in the record and count three as dropped.
  record->maxEvents(2);
  AudioSource& s = Source("s");
  for (int i = 0; i < 5; ++i) s.PlayOneShot(Clip("x", 1));
  EXPECT_EQ(record->events().size(), 2u);
  EXPECT_EQ(record->dropped(), 3u);
}

}  // namespace
