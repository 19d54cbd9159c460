// The synthesised sounds: every clip sounds, has its length, ends cleanly (effects) or joins its own start
// (music), is the same on every build, and reaches the sound player.
#include "game/audio/sound_bank.h"

#include "engine/engine.h"
#include "game/audio/sound_manager.h"

#include "tests/support/signal.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

const SoundBank& Bank() {
  static const SoundBank bank = SoundBank::Build();
  return bank;
}

struct Music {
  SoundBank::Clip SoundBank::*clip;
  MusicTrackInfo track;
};

struct Effect {
  SoundBank::Clip SoundBank::*clip;
  const char* name;
  float seconds;
};

const Music kMusic[] = {{&SoundBank::musicMenu, SoundBank::kMenuTrack},
                        {&SoundBank::musicPlay, SoundBank::kPlayTrack},
                        {&SoundBank::musicGameOver, SoundBank::kGameOverTrack},
                        {&SoundBank::musicRage, SoundBank::kRageTrack}};

const Effect kEffects[] = {{&SoundBank::button, "button", 0.08f},
                           {&SoundBank::win, "win", 1.2f},
                           {&SoundBank::loseRight, "lose_right", 0.8f},
                           {&SoundBank::loseLeft, "lose_left", 0.8f},
                           {&SoundBank::buy, "buy", 0.4f},
                           {&SoundBank::notEnoughMoney, "not_enough_money", 0.4f},
                           {&SoundBank::hit, "hit", 0.25f}};

float Peak(const std::vector<float>& s, size_t from, size_t to) {
  float p = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::fabs(s[i]));
  return p;
}

TEST(SoundBank, MusicLoopsAreWholeBarsAudibleThroughoutAndJoinSeamlessly) {
  for (const Music& m : kMusic) {
    SCOPED_TRACE(m.track.clipName);
    const auto& clip = Bank().*m.clip;
    ASSERT_TRUE(clip && clip->hasSamples());
    EXPECT_EQ(clip->name(), m.track.clipName);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), SoundBank::kSampleRate);
    const std::vector<float>& s = clip->samples();

    // Exactly the bars, so the loop repeats on the beat, and 8 to 30 seconds long.
    const double beatSamples = 60.0 * SoundBank::kSampleRate / m.track.bpm;
    EXPECT_DOUBLE_EQ(static_cast<double>(s.size()), beatSamples * 4 * m.track.bars);
    EXPECT_GE(clip->length(), 8.0f);
    EXPECT_LE(clip->length(), 30.0f);

    // Something sounds in every beat: no section dropped, no gap in the loop.
    for (size_t beat = 0; beat < static_cast<size_t>(4 * m.track.bars); ++beat) {
      const auto from = static_cast<size_t>(static_cast<double>(beat) * beatSamples);
      const auto to = static_cast<size_t>(static_cast<double>(from) + beatSamples);
      ASSERT_GT(audiotest::Rms(s, from, to), 0.02) << "beat " << beat;
    }
    EXPECT_LE(Peak(s, 0, s.size()), 0.61f);  // headroom for the effects on top

    // The join: the step from the last sample back to the first is no bigger than the steps inside the
    // clip usually are (the 99th percentile), so the loop doesn't click.
    std::vector<float> steps(s.size() - 1);
    for (size_t i = 0; i + 1 < s.size(); ++i) steps[i] = std::fabs(s[i + 1] - s[i]);
    std::nth_element(steps.begin(), steps.begin() + static_cast<ptrdiff_t>(steps.size() * 99 / 100),
                     steps.end());
    const float p99 = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::fabs(s.front() - s.back()), p99);
  }
}

// Every one-shot with its name and length: the seven effects, then the cuts, the chimes and the combo lost.
struct OneShot {
  SoundBank::Clip clip;
  std::string name;
  float seconds;
};
std::vector<OneShot> OneShots() {
  std::vector<OneShot> all;
  for (const Effect& e : kEffects) all.push_back({Bank().*e.clip, e.name, e.seconds});
  for (int combo = 1; combo <= SoundBank::kComboLevels; ++combo)
    for (int take = 0; take < SoundBank::kCutVariants; ++take)
      all.push_back({Bank().cuts[static_cast<size_t>((combo - 1) * SoundBank::kCutVariants + take)],
                     "cut_" + std::to_string(combo) + "_" + std::to_string(take), 0.14f});
  for (int combo = 2; combo <= SoundBank::kComboLevels; ++combo)
    all.push_back(
        {Bank().comboUp[static_cast<size_t>(combo - 2)], "combo_up_" + std::to_string(combo), 0.42f});
  all.push_back({Bank().comboLost, "combo_lost", 0.45f});
  return all;
}

TEST(SoundBank, EffectsSoundForTheirLengthAndStartAndEndInSilence) {
  for (const OneShot& e : OneShots()) {
    SCOPED_TRACE(e.name);
    const auto& clip = e.clip;
    ASSERT_TRUE(clip && clip->hasSamples());
    EXPECT_EQ(clip->name(), e.name);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_NEAR(clip->length(), e.seconds, 1.0f / SoundBank::kSampleRate);
    const std::vector<float>& s = clip->samples();
    EXPECT_GT(Peak(s, 0, s.size()), 0.5f);
    EXPECT_LE(Peak(s, 0, s.size()), 0.9f);
    EXPECT_GT(audiotest::Rms(s, 0, s.size()), 0.03);
    // Cut off anywhere, a one-shot would click; these fade in and out.
    EXPECT_LT(std::fabs(s.front()), 1e-3f);
    EXPECT_LT(std::fabs(s.back()), 1e-3f);
    EXPECT_LT(Peak(s, s.size() - 44, s.size()), 0.05f);
  }
  // The two knives break with different sounds, so the player hears which one it was: the right knife's
  // slide is pitched higher (zero crossings over its middle part, after the crack).
  auto crossings = [](const std::vector<float>& s) {
    int n = 0;
    for (size_t i = 6615; i < 22050; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
  };
  EXPECT_GT(crossings(Bank().loseRight->samples()), 1.2 * crossings(Bank().loseLeft->samples()));
}

// The cut climbs with the combo (the centre of its spectrum rises by about two semitones a level) and its
// takes differ from each other, so a run of cuts is not one sample repeated; the chimes climb too.
TEST(SoundBank, TheCutAndTheChimeClimbWithTheComboAndTheTakesDiffer) {
  auto centre = [](const SoundBank::Clip& c) {
    const std::vector<float>& s = c->samples();
    double weighted = 0, total = 0;
    for (double hz = 100; hz <= 8000; hz += 25) {
      const double e = audiotest::ToneEnergy(s, 0, s.size(), SoundBank::kSampleRate, hz);
      weighted += hz * e;
      total += e;
    }
    return weighted / total;
  };
  auto cut = [](int combo, int take) {
    return Bank().cuts[static_cast<size_t>((combo - 1) * SoundBank::kCutVariants + take)];
  };
  for (int combo = 2; combo <= SoundBank::kComboLevels; ++combo) {
    SCOPED_TRACE(combo);
    EXPECT_GT(centre(cut(combo, 0)), centre(cut(combo - 1, 0)) * 1.06);
    if (combo > 2) {
      EXPECT_GT(audiotest::DominantFrequency(Bank().comboUp[static_cast<size_t>(combo - 2)]->samples(), 0,
                                             8192, SoundBank::kSampleRate, 1000, 2200),
                audiotest::DominantFrequency(Bank().comboUp[static_cast<size_t>(combo - 3)]->samples(), 0,
                                             8192, SoundBank::kSampleRate, 1000, 2200));
    }
  }
  for (int take = 1; take < SoundBank::kCutVariants; ++take) {
    const auto& a = cut(3, 0)->samples();
    const auto& b = cut(3, take)->samples();
    ASSERT_EQ(a.size(), b.size());
    double diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff += std::fabs(a[i] - b[i]);
    EXPECT_GT(diff / static_cast<double>(a.size()), 0.01) << "take " << take << " is a copy of take 0";
  }
}

TEST(SoundBank, EveryBuildGivesTheSameSamples) {
  const SoundBank again = SoundBank::Build();
  const auto first = Bank().All();
  const auto second = again.All();
  for (size_t i = 0; i < first.size(); ++i) {
    SCOPED_TRACE(first[i]->name());
    ASSERT_EQ(first[i]->samples().size(), second[i]->samples().size());
    EXPECT_EQ(std::memcmp(first[i]->samples().data(), second[i]->samples().data(),
                          first[i]->samples().size() * sizeof(float)),
              0);
  }
}

TEST(SoundBank, FillGivesTheSoundPlayerEveryClip) {
  engine::Engine eng;
  SoundManager& sound = eng.projectScene().CreateObject("SoundManager").AddComponent<SoundManager>();
  Bank().Fill(sound);
  const SoundBank& b = Bank();
  EXPECT_EQ(sound.musicMenu, b.musicMenu);
  EXPECT_EQ(sound.musicPlay, b.musicPlay);
  EXPECT_EQ(sound.musicGameOver, b.musicGameOver);
  EXPECT_EQ(sound.buttonSound, b.button);
  EXPECT_EQ(sound.winSound, b.win);
  EXPECT_EQ(sound.loseRightSound, b.loseRight);
  EXPECT_EQ(sound.loseLeftSound, b.loseLeft);
  EXPECT_EQ(sound.buySound, b.buy);
  EXPECT_EQ(sound.notEnoughMoneySound, b.notEnoughMoney);
  EXPECT_EQ(sound.hitSound, b.hit);
  EXPECT_EQ(sound.musicRage, b.musicRage);
  EXPECT_EQ(sound.cutSounds, b.cuts);
  EXPECT_EQ(sound.comboUpSounds, b.comboUp);
  EXPECT_EQ(sound.comboLostSound, b.comboLost);
  for (const auto& clip : b.All()) EXPECT_TRUE(clip && clip->hasSamples());
}

}  // namespace
