// The settings panel: a fresh install, each switch applied and stored inverted, and the stored choices
// applied after a restart, on the program's one mixer ("MusicVolume", "SoundsVolume").
#include "game/screens/settings.h"

#include "game/core/const.h"

#include "tests/game/screens/screens_world.h"
#include "tests/support/temp_dir.h"

#include <string>

namespace {

using BrenvoLibs::Config;
using screenstest::ScreensWorld;
using Tap = ControlRegistry::TapResult;

// The 1.0 it starts from is neither of the levels these tests expect (0 for on, -80 for off), so a
// lookup that fails and leaves it untouched cannot pass for a real setting.
float Volume(ScreensWorld& w, const char* parameter) {
  float v = 1.0f;
  EXPECT_TRUE(w.mixer->GetFloat(parameter, v));
  return v;
}

TEST(Settings, AFreshInstallHasEverythingOnAndStoresNothing) {
  TempDir dir;
  ScreensWorld fresh(dir.path);
  EXPECT_TRUE(Config::Vibration);
  EXPECT_TRUE(fresh.settings->vibrationToggle->isOn());
  EXPECT_TRUE(fresh.settings->musicToggle->isOn());
  EXPECT_TRUE(fresh.settings->soundsToggle->isOn());
  EXPECT_EQ(Volume(fresh, "MusicVolume"), 0.0f);
  EXPECT_EQ(Volume(fresh, "SoundsVolume"), 0.0f);
  // Presence is checked, not the value: a stored 0 also means on, so the switches alone would not
  // show that a launch had written something.
  for (std::string_view key : {Keys::Vibration, Keys::Music, Keys::Sounds})
    EXPECT_FALSE(fresh.prefs->HasKey(key));
  EXPECT_EQ(fresh.settings->buttonLayoutGroup->spacing(), 120.0f);
}

TEST(Settings, EachSwitchIsStoredInvertedAndAppliedAgainAfterARestart) {
  struct Case {
    const char* control;
    std::string_view key;
  };
  for (Case c : {Case{"settings_vibration", Keys::Vibration}, Case{"settings_music", Keys::Music},
                 Case{"settings_sounds", Keys::Sounds}}) {
    TempDir dir;
    // One flag is true per case, and the other two make the same checks prove that the untouched
    // switches stay put: for settings_music the music level must be -80 while sounds stay at 0 and
    // vibration stays true.
    const bool haptics = c.key == Keys::Vibration, music = c.key == Keys::Music,
               sounds = c.key == Keys::Sounds;
    {
      ScreensWorld w(dir.path);
      EXPECT_EQ(w.Tap(c.control), Tap::Hidden) << "the panel is closed";
      ASSERT_EQ(w.Tap("settings_open"), Tap::Done);
      w.Frame();
      ASSERT_EQ(w.Tap(c.control), Tap::Done) << c.control;
      EXPECT_EQ(w.prefs->GetInt(c.key, -1), 1) << c.control << ": off is stored as 1";
      EXPECT_EQ(Config::Vibration, !haptics) << c.control;
      EXPECT_EQ(Volume(w, "MusicVolume"), music ? -80.0f : 0.0f) << c.control;
      EXPECT_EQ(Volume(w, "SoundsVolume"), sounds ? -80.0f : 0.0f) << c.control;
      ASSERT_EQ(w.Tap("settings_close"), Tap::Done);
      w.Quit();
    }
    {
      // The first world is gone by now and the constructor resets Config to its defaults, so a
      // vibration that is off here must have come from the saved folder.
      ScreensWorld w(dir.path);
      EXPECT_EQ(Config::Vibration, !haptics) << c.control << " after a restart";
      EXPECT_EQ(w.settings->vibrationToggle->isOn(), !haptics) << c.control;
      EXPECT_EQ(w.settings->musicToggle->isOn(), !music) << c.control;
      EXPECT_EQ(w.settings->soundsToggle->isOn(), !sounds) << c.control;
      EXPECT_EQ(Volume(w, "MusicVolume"), music ? -80.0f : 0.0f) << c.control;
      EXPECT_EQ(Volume(w, "SoundsVolume"), sounds ? -80.0f : 0.0f) << c.control;
      ASSERT_EQ(w.Tap("settings_open"), Tap::Done);
      w.Frame();
      ASSERT_EQ(w.Tap(c.control), Tap::Done);
      // The fallback -1 is neither 0 nor 1, so an erased key would fail here: switching back on
      // has to overwrite the 1 with a 0.
      EXPECT_EQ(w.prefs->GetInt(c.key, -1), 0) << c.control << ": on again is stored as 0";
      EXPECT_EQ(Volume(w, "MusicVolume"), 0.0f);
      EXPECT_EQ(Volume(w, "SoundsVolume"), 0.0f);
      EXPECT_TRUE(Config::Vibration);
    }
  }
}

TEST(Settings, AStoredValueOtherThanZeroMeansOff) {
  TempDir dir;
  {
    // Saved and closed before the world is built, since ScreensWorld reads the folder in its
    // constructor and would miss a later write.
    engine::PreferenceStore before(dir.path);
    before.SetInt(Keys::Music, 7);
    before.SetString(Keys::Sounds, "0");  // a string is no integer: reads as absent, so on
    ASSERT_TRUE(before.Save());
  }
  ScreensWorld w(dir.path);
  EXPECT_FALSE(w.settings->musicToggle->isOn());
  EXPECT_EQ(Volume(w, "MusicVolume"), -80.0f);
  EXPECT_TRUE(w.settings->soundsToggle->isOn());
  EXPECT_EQ(w.prefs->GetInt(Keys::Music, -1), 7) << "showing a choice does not store it";
}

}  // namespace
