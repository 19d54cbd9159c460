// The sound bank's placeholders, which the sound player holds until the bank is built (and for good in
// headless runs): every clip, by the built clip's name and exactly its length, with no samples.
#include "game/audio/sound_bank.h"

#include <gtest/gtest.h>

namespace {

TEST(SoundBankPlaceholders, AreEveryBuiltClipByNameAndExactLengthWithoutSamples) {
  const auto built = SoundBank::Build().All();
  const auto held = SoundBank::Placeholders().All();
  for (size_t i = 0; i < built.size(); ++i) {
    ASSERT_TRUE(built[i] && held[i]) << i;
    SCOPED_TRACE(built[i]->name());
    EXPECT_EQ(held[i]->name(), built[i]->name());
    EXPECT_EQ(held[i]->length(), built[i]->length());  // exactly: a loop's end or a sound's end is a frame
    EXPECT_GT(held[i]->length(), 0.0f);
    EXPECT_FALSE(held[i]->hasSamples());
  }
}

}  // namespace
