/*
 * Checks that devices with little memory draw smaller textures on the lowest quality levels.
 * Tables of simulated devices go through the limit itself and through the start-up path, which
 * first restores a saved quality level; a last case goes through the real game installation.
 * Device and quality values are written straight into the engine's simulated data.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/GameInstall.h"
#include "game/core/boot/LowMemoryTextureLimit.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

class LowMemoryTextureLimitTest : public test::AppFixture {
 protected:
  // Writes the level directly, without the engine's level-change call, so it leaves no trace of an
  // applied change.
  void Device(int memoryMb, int qualityLevel, int mipmapLimit = 0) {
    engine::SystemInfo::Data().systemMemorySize = memoryMb;
    engine::QualitySettings::Data().level = qualityLevel;
    engine::QualitySettings::Data().globalTextureMipmapLimit = mipmapLimit;
  }
  static int Limit() { return engine::QualitySettings::globalTextureMipmapLimit(); }
};

// The limit applies for memory from 1 to 4607 MB and levels 0 and 1. It only ever raises the value
// to 2: a limit of 1 becomes 2, but 3 stays 3, since a higher number drops more mipmap levels.
TEST_F(LowMemoryTextureLimitTest, ApplyLimitsOnlySmallDevicesOnTheLowestLevels) {
  struct Case {
    int memoryMb;
    int level;
    int limitBefore;
    int limitAfter;
  };
  const std::vector<Case> cases = {
      {4096, 0, 0, 2}, {4096, 1, 1, 2}, {4607, 1, 0, 2},  // limited
      {4096, 2, 0, 0},                                    // a higher level draws full textures
      {4096, 0, 3, 3},                                    // a stronger limit is kept
      {0, 0, 0, 0},                                       // memory unknown
      {4608, 0, 0, 0}, {8192, 0, 0, 0},                   // enough memory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.memoryMb) + " MB, level " + std::to_string(c.level));
    Device(c.memoryMb, c.level, c.limitBefore);
    // IsActive depends on memory alone; the quality level matters only when the limit is applied.
    EXPECT_EQ(LowMemoryTextureLimit::IsActive(), c.memoryMb > 0 && c.memoryMb < 4608);
    LowMemoryTextureLimit::Apply();
    EXPECT_EQ(Limit(), c.limitAfter);
  }
}

// Each case starts at level 3. Valid saved levels run from 0 to count - 1, so count is the first
// one too high and -1 the first too low. The limit is judged by the restored level: saved 1 ends
// with limit 2, saved 4 with none.
TEST_F(LowMemoryTextureLimitTest, StartupRestoresAValidSavedQualityLevelFirst) {
  struct Case {
    int memoryMb;
    std::optional<int> saved;
    int levelAfter;
    int limitAfter;
  };
  const int count = engine::QualitySettings::count();
  const std::vector<Case> cases = {
      {4096, 1, 1, 2},             // restored, then limited
      {4096, 4, 4, 0},             // restored, high enough to keep full textures
      {4096, count, 3, 0},         // out of range: ignored
      {4096, -1, 3, 0},            // out of range: ignored
      {4096, std::nullopt, 3, 0},  // nothing saved: the current level stays
      {8192, 1, 3, 0},             // a large device is left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.memoryMb) + " MB, saved " + (c.saved ? std::to_string(*c.saved) : "none"));
    Restart();
    Device(c.memoryMb, 3);
    if (c.saved) engine::PlayerPrefs::SetInt(LowMemoryTextureLimit::GraphicKey, *c.saved);
    // Cleared so that a true value afterwards can only come from the start-up call restoring the
    // level.
    engine::QualitySettings::Data().lastApplyExpensiveChanges = false;
    LowMemoryTextureLimit::ApplyOnStartup();
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), c.levelAfter);
    EXPECT_EQ(Limit(), c.limitAfter);
    if (c.levelAfter != 3) {
      EXPECT_TRUE(engine::QualitySettings::Data().lastApplyExpensiveChanges);
    }
  }
}

TEST_F(LowMemoryTextureLimitTest, TheGameStartUpAppliesIt) {
  for (int level : {0, 1}) {
    SCOPED_TRACE(level);
    Restart();
    Device(4096, level);
    // Nothing here calls the limit directly, so the check fails if the installed game does not run
    // it during start.
    InstallGame(app());
    app().Start(0);
    EXPECT_EQ(Limit(), 2);
  }
}

}  // namespace
}  // namespace tarn
