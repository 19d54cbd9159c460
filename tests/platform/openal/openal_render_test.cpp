// What the player hears, rendered by OpenAL Soft's wave-file driver and read back: the run's music, a hit
// over it, the music speeding up at combo 5, the mixer volumes in dB, and the pitch correction.
#include "tests/platform/openal/support/sound_rig.h"
#include "tests/support/signal.h"
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using audiotest::Wav;

// The measures go into the test report (--gtest_output=xml), to see how far inside their margins they are.
double Noted(const char* key, double value) {
  ::testing::Test::RecordProperty(key, std::to_string(value));
  return value;
}

const SoundBank& Bank() {
  static const SoundBank bank = SoundBank::Build();
  return bank;
}

// File positions of moments on the rig's line: the line starts where the music's first sound is.
struct Line {
  const Wav& wav;
  double musicStart;  // seconds into the file
  size_t At(double t) const { return wav.At(musicStart + t); }
};

TEST(OpenALRender, MusicAHitAndTheSpeedUpAtComboFiveAndTheGroupVolumes) {
  audiotest::SoundRig rig;
  ASSERT_NE(rig.openal, nullptr) << rig.error;
  Bank().Fill(*rig.sound);
  for (const auto& clip : Bank().All()) rig.openal->Preload(clip);

  rig.Start();
  rig.sound->OnPlay();
  rig.At(1.2);
  rig.sound->PlayHit();
  rig.At(2.0);
  rig.sound->ChangeSoundSpeed(5);
  const platform::OpenALStats fast = rig.openal->Stats();
  rig.At(4.2);
  rig.mixer->SetFloat("MusicVolume", -80.0f);
  rig.sound->PlayHit();
  rig.At(4.9);
  rig.mixer->SetFloat("SoundsVolume", -80.0f);
  rig.sound->PlayHit();
  rig.At(5.5);
  const Wav wav = rig.Finish();
  ASSERT_TRUE(rig.error.empty()) << rig.error;
  ASSERT_EQ(wav.rate, 44100);

  const size_t first = audiotest::FirstAbove(wav.mono, 0.003f);
  ASSERT_LT(first, wav.mono.size()) << "nothing was heard";
  const Line line{wav, wav.Seconds(first)};
  const std::vector<float>& x = wav.mono;
  const std::vector<float>& music = Bank().musicPlay->samples();

  // The music plays, from its start, at its own speed.
  const double levelBefore = audiotest::Rms(x, line.At(0.1), line.At(1.15));
  EXPECT_GT(levelBefore, 0.03);
  EXPECT_NEAR(Noted("speed_before",
                    audiotest::PlaybackSpeed(x, line.At(0.1), line.At(1.95), wav.rate, music, 0.05, 0.15)),
              1.0, 0.005);

  // The hit shows up over the music where it was played, and not where it wasn't.
  const std::vector<float>& hit = Bank().hit->samples();
  const double withHit = Noted("hit", audiotest::ClipPresence(x, line.At(1.12), line.At(1.3), hit, 4096));
  const double withoutHit =
      Noted("no_hit", audiotest::ClipPresence(x, line.At(0.52), line.At(0.7), hit, 4096));
  EXPECT_GT(withHit, 0.5);
  EXPECT_GT(withHit, 3 * withoutHit);

  // Combo 5: the music runs 1.05 times as fast, heard through the pitch correction (which blurs its
  // timing by a few milliseconds, hence the wider margin), at much the same level (the shifter's level
  // depends on the material: -2.1 to +1 dB seen on this track).
  EXPECT_TRUE(fast.pitchCorrection);
  EXPECT_EQ(fast.correctedVoices, 2) << "the tune and its rage layer, silent but on the same beat";
  const double position = 2.0 + 1.05 * 0.2;  // where the music should have got to at 2.2 s
  EXPECT_NEAR(Noted("speed_combo5", audiotest::PlaybackSpeed(x, line.At(2.2), line.At(4.15), wav.rate, music,
                                                             position - 0.1, position + 0.1)),
              1.05, 0.02);
  // The level against the clip's own level over the same passage.
  auto clipLevel = [&](double from, double to) {
    return audiotest::Rms(music, static_cast<size_t>(from * wav.rate), static_cast<size_t>(to * wav.rate));
  };
  const double gainBefore = levelBefore / clipLevel(0.1, 1.15);
  const double gainFast =
      audiotest::Rms(x, line.At(2.2), line.At(4.15)) / clipLevel(position, position + 1.05 * 1.95);
  EXPECT_NEAR(Noted("level_change_db", 20 * std::log10(gainFast / gainBefore)), 0.0, 3.0);

  // MusicVolume at -80 dB silences the music; the effects still sound.
  EXPECT_LT(audiotest::Rms(x, line.At(4.55), line.At(4.85)), 0.002);
  EXPECT_GT(audiotest::ClipPresence(x, line.At(4.12), line.At(4.3), hit, 4096), 0.9);
  // SoundsVolume at -80 dB silences the effects too.
  EXPECT_LT(audiotest::Rms(x, line.At(4.9), line.At(5.4)), 0.002);
}

// The chop's voice as heard: each cut sounds where it was played (its own take, pitched for its combo),
// silence between them, and the chime of a step up after the cut that brought it.
TEST(OpenALRender, EveryCutIsHeardAndTheChimeOfAComboStep) {
  audiotest::SoundRig rig;
  ASSERT_NE(rig.openal, nullptr) << rig.error;
  Bank().Fill(*rig.sound);
  for (const auto& clip : Bank().All()) rig.openal->Preload(clip);
  // Cut, cut, cut, then the chime of combo 2 and a cut at combo 2, 0.4 s apart: [moment, clip heard].
  const std::vector<std::pair<double, SoundBank::Clip>> line = {{0.4, Bank().cuts[0]},
                                                                {0.8, Bank().cuts[1]},
                                                                {1.2, Bank().cuts[2]},
                                                                {1.6, Bank().comboUp[0]},
                                                                {2.4, Bank().cuts[SoundBank::kCutVariants]}};
  rig.Start();
  rig.At(0.4);
  rig.sound->PlayCut(1);
  rig.At(0.8);
  rig.sound->PlayCut(1);
  rig.At(1.2);
  rig.sound->PlayCut(1);
  rig.At(1.6);
  rig.sound->PlayComboUp(2);
  rig.At(2.4);
  rig.sound->PlayCut(2);
  rig.At(3.0);
  const Wav wav = rig.Finish();
  ASSERT_TRUE(rig.error.empty()) << rig.error;
  const size_t first = audiotest::FirstAbove(wav.mono, 0.003f);
  ASSERT_LT(first, wav.mono.size()) << "nothing was heard";
  const Line heard{wav, wav.Seconds(first) - 0.4};  // the first cut is the first sound
  const std::vector<float>& x = wav.mono;
  for (const auto& [at, clip] : line) {
    SCOPED_TRACE(clip->name());
    EXPECT_GT(Noted(clip->name().c_str(), audiotest::ClipPresence(x, heard.At(at - 0.05), heard.At(at + 0.08),
                                                                  clip->samples(), 4096)),
              0.8);
    // Quiet again before the next sound: one cut, one sound.
    if (clip->length() < 0.3f) {
      EXPECT_LT(audiotest::Rms(x, heard.At(at + 0.25), heard.At(at + 0.35)), 0.003);
    }
  }
}

// A steady tone in beats of 0.25 s, as music: its pitch and its speed can both be measured.
SoundBank::Clip ToneBeats() {
  engine::AudioClipDef def;
  def.name = "tone_beats";
  def.sampleRate = 44100;
  const int beat = 11025, tone = 7938, fade = 220;
  for (int b = 0; b < 8; ++b)
    for (int i = 0; i < beat; ++i) {
      const float edge =
          i < tone ? std::min(1.0f, static_cast<float>(std::min(i, tone - i)) / static_cast<float>(fade))
                   : 0.0f;
      def.samples.push_back(0.5f * edge * std::sin(6.283185307f * 440.0f * static_cast<float>(i) / 44100.0f));
    }
  return engine::AudioClip::Create(std::move(def));
}

struct CorrectionCase {
  bool correction;
  double pitchRatio;   // heard pitch at combo 5 over combo 1
  double speedMargin;  // the pitch shifter blurs timing a little
};

void PrintTo(const CorrectionCase& c, std::ostream* os) {
  *os << (c.correction ? "corrected" : "uncorrected");
}

class OpenALCorrection : public ::testing::TestWithParam<CorrectionCase> {};

TEST_P(OpenALCorrection, ComboFiveSpeedsTheMusicUpAndTheCorrectionKeepsItsPitch) {
  const CorrectionCase c = GetParam();
  platform::OpenALOptions options;
  options.pitchCorrection = c.correction;
  audiotest::SoundRig rig(options);
  ASSERT_NE(rig.openal, nullptr) << rig.error;
  // The desktop's OpenAL Soft has the EFX pitch shifter; without it the correction would silently be off.
  ASSERT_EQ(rig.openal->Stats().pitchCorrection, c.correction);
  const SoundBank::Clip tone = ToneBeats();
  rig.sound->musicPlay = tone;

  rig.Start();
  rig.sound->OnPlay();
  rig.At(1.0);
  rig.sound->ChangeSoundSpeed(5);
  rig.At(2.5);
  const Wav wav = rig.Finish();
  ASSERT_TRUE(rig.error.empty()) << rig.error;
  const size_t first = audiotest::FirstAbove(wav.mono, 0.003f);
  ASSERT_LT(first, wav.mono.size()) << "nothing was heard";
  const Line line{wav, wav.Seconds(first)};
  const std::vector<float>& x = wav.mono;

  const double pitchBefore =
      audiotest::DominantFrequency(x, line.At(0.05), line.At(0.95), wav.rate, 380, 520);
  const double pitchAfter = audiotest::DominantFrequency(x, line.At(1.25), line.At(2.4), wav.rate, 380, 520);
  EXPECT_NEAR(pitchBefore, 440, 2);
  EXPECT_NEAR(Noted("pitch_ratio", pitchAfter / pitchBefore), c.pitchRatio, 0.01);
  // Only one of the two pitches is heard: a corrected voice doesn't leak through dry as well.
  const double at440 = audiotest::ToneEnergy(x, line.At(1.25), line.At(2.4), wav.rate, 440.0);
  const double at462 = audiotest::ToneEnergy(x, line.At(1.25), line.At(2.4), wav.rate, 462.0);
  EXPECT_LT(Noted("other_pitch_energy", c.correction ? at462 / at440 : at440 / at462), 0.02);

  const double position = 1.0 + 1.05 * 0.25;
  EXPECT_NEAR(
      Noted("speed_combo5", audiotest::PlaybackSpeed(x, line.At(1.25), line.At(2.4), wav.rate,
                                                     tone->samples(), position - 0.1, position + 0.1)),
      1.05, c.speedMargin);
}

INSTANTIATE_TEST_SUITE_P(Modes, OpenALCorrection,
                         ::testing::Values(CorrectionCase{false, 1.05, 0.005},
                                           CorrectionCase{true, 1.0, 0.02}),
                         [](const auto& param) {
                           return param.param.correction ? "Corrected" : "Uncorrected";
                         });

}  // namespace
