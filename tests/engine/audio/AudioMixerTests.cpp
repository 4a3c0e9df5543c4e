/*
 * Checks how a mixer asset becomes a tree of groups and how group volumes reach a playing source.
 * The fixture writes a mixer and a clip record to a temporary assets folder, then recreates the
 * application on it, so that Load finds them by path without the extension. The last test builds
 * its mixer in code to look at ownership.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

// SFX and Music name no parent and are expected under Master, while Horns gives its parent's full
// path. Horns has no volume parameter of its own, and Ducking is exposed without belonging to a
// group.
constexpr const char* kMixerJson = R"({
  "name": "Tarn_CommonAudioMixer",
  "groups": [
    {"name": "Master", "parent": "", "volumeParameter": "MasterVolume"},
    {"name": "SFX", "volumeParameter": "SfxVolume"},
    {"name": "Horns", "parent": "Master/SFX"},
    {"name": "Music", "volumeParameter": "MusicVolume", "volume": -3}
  ],
  "exposedParameters": [{"name": "MasterVolume", "value": 0}, {"name": "Ducking", "value": -10}]
})";

// A mixer authored as an asset of a separate assets folder.
class AudioMixerTest : public test::AppFixture {
 protected:
  // The files must be on disk before the application that reads them is created. Each ofstream is
  // a temporary, so its file is flushed and closed when its statement ends.
  void SetUp() override {
    std::filesystem::create_directories(assets_.path() / "Sounds");
    std::ofstream(assets_.path() / "Sounds" / "Tarn_CommonAudioMixer.json") << kMixerJson;
    std::filesystem::create_directories(assets_.path() / "Sounds" / "NoLanguage");
    std::ofstream(assets_.path() / "Sounds" / "NoLanguage" / "Click.json") << R"({"length": 0.25})";
    engine::ApplicationOptions options = DefaultOptions();
    options.assetsPath = assets_.path();
    Recreate(options);
  }
  static std::vector<std::string> Paths(const std::vector<AudioMixerGroupPtr>& groups) {
    std::vector<std::string> out;
    out.reserve(groups.size());
    for (const auto& g : groups) out.push_back(g->path());
    return out;
  }
  test::TempDir assets_;
};

TEST_F(AudioMixerTest, LoadsOnceByPathWithItsGroupTree) {
  AudioMixerPtr mixer = AudioMixer::Load("Sounds/Tarn_CommonAudioMixer");
  ASSERT_TRUE(mixer);
  EXPECT_EQ(AudioMixer::Load("Sounds/Tarn_CommonAudioMixer"), mixer) << "one path, one mixer";
  EXPECT_EQ(AudioMixer::Load("Sounds/Missing"), nullptr);
  EXPECT_EQ(mixer->name(), "Tarn_CommonAudioMixer");

  // A name matches a whole segment of the path, so a group brings its descendants along: "SFX"
  // also finds Horns, whose path is Master/SFX/Horns.
  EXPECT_EQ(Paths(mixer->FindMatchingGroups("Master")),
            (std::vector<std::string>{"Master", "Master/SFX", "Master/SFX/Horns", "Master/Music"}));
  EXPECT_EQ(Paths(mixer->FindMatchingGroups("SFX")),
            (std::vector<std::string>{"Master/SFX", "Master/SFX/Horns"}));
  EXPECT_TRUE(mixer->FindMatchingGroups("FX").empty()) << "only whole names match";
  EXPECT_EQ(mixer->FindMatchingGroups("Master").front()->audioMixer(), mixer.get());
}

TEST_F(AudioMixerTest, ExposedParametersReadAndWriteInDecibels) {
  AudioMixerPtr mixer = AudioMixer::Load("Sounds/Tarn_CommonAudioMixer");
  float value = 1.0F;
  ASSERT_TRUE(mixer->GetFloat("MusicVolume", value)) << "a group's volume parameter is exposed";
  EXPECT_EQ(value, -3.0F);
  ASSERT_TRUE(mixer->GetFloat("Ducking", value));
  EXPECT_EQ(value, -10.0F);

  EXPECT_TRUE(mixer->SetFloat("MusicVolume", -80.0F));
  mixer->GetFloat("MusicVolume", value);
  EXPECT_EQ(value, -80.0F);
  EXPECT_TRUE(mixer->ClearFloat("MusicVolume"));
  mixer->GetFloat("MusicVolume", value);
  EXPECT_EQ(value, -3.0F);

  value = 7.0F;
  EXPECT_FALSE(mixer->SetFloat("NotExposed", 0.0F));
  EXPECT_FALSE(mixer->GetFloat("NotExposed", value));
  EXPECT_EQ(value, 7.0F) << "a failed read leaves the caller's value alone";
}

TEST_F(AudioMixerTest, OutputGroupVolumesChainIntoWhatASourceSounds) {
  AudioMixerPtr mixer = AudioMixer::Load("Sounds/Tarn_CommonAudioMixer");
  AudioMixerGroupPtr horns = mixer->FindMatchingGroups("Horns").front();
  auto* source = GameObject::Create("Horn")->AddComponent<AudioSource>();
  source->SetClip(AudioClip::Load("Sounds/NoLanguage/Click"));
  ASSERT_TRUE(source->clip());
  EXPECT_EQ(source->clip()->name, "Click") << "an unnamed clip record is named after its path";
  source->SetOutputAudioMixerGroup(horns);
  source->Play();
  EXPECT_FLOAT_EQ(source->audibleVolume(), 1.0F);

  // -6.0206 dB halves the gain; the master's and the bus's multiply.
  mixer->SetFloat("SfxVolume", LinearToDecibels(0.5F));
  // Horns hangs under SFX and SFX under Master, so the gain is 1 * 0.5 * 0.5 = 0.25. No frame runs
  // in between; the source follows the mixer at once.
  mixer->SetFloat("MasterVolume", LinearToDecibels(0.5F));
  EXPECT_NEAR(source->audibleVolume(), 0.25F, 1e-5F);
  // Plain conversion would give 0.0001 for -80 dB, or 0.00005 with SFX at half, so the exact
  // comparison with 0 needs a cut-off at that level.
  mixer->SetFloat("MasterVolume", -80.0F);
  EXPECT_EQ(source->audibleVolume(), 0.0F) << "-80 dB is silence";
}

TEST_F(AudioMixerTest, GroupHandleKeepsItsMixerAlive) {
  // Outlives the mixer handle in the block below. audioMixer() gives a plain pointer, so the name
  // can still be read because the group handle itself holds the mixer.
  AudioMixerGroupPtr music;
  {
    AudioMixerPtr mixer = AudioMixer::Create("Code");
    ASSERT_TRUE(mixer->AddGroup("Music", "Master", "MusicVolume", -6.0F));
    EXPECT_EQ(mixer->AddGroup("Orphan", "Master/None"), nullptr);
    music = mixer->FindMatchingGroups("Music").front();
  }
  EXPECT_EQ(music->audioMixer()->name(), "Code");
  EXPECT_FLOAT_EQ(music->volumeDb(), -6.0F);
}

}  // namespace
}  // namespace tarn::engine
