/*
 * Builds mixers in code or from JSON records and works out how loud their groups are. A mixer owns
 * its groups in a flat list with Master first, and parent pointers form the tree. Group volumes
 * are looked up through the mixer's exposed parameters on each query, so a SetFloat takes effect
 * at the next EffectiveGain without touching the groups.
 */
#include "engine/audio/AudioMixer.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"

namespace tarn::engine {

// -20 dB gives 0.1; the cut at -80 makes true silence where the formula would still give 0.0001.
float DecibelsToLinear(float db) { return db <= -80.0F ? 0.0F : std::pow(10.0F, db / 20.0F); }

// The floor of 0.0001 is the gain at -80 dB, and it keeps zero and negative gains away from log10.
float LinearToDecibels(float gain) { return gain <= 0.0001F ? -80.0F : 20.0F * std::log10(gain); }

float AudioMixerGroup::volumeDb() const {
  float value = volumeDb_;
  // GetFloat leaves value alone when the name is not exposed, so the group's own volume is the
  // fallback.
  if (!volumeParameter_.empty() && mixer_ != nullptr) mixer_->GetFloat(volumeParameter_, value);
  return value;
}

float AudioMixerGroup::EffectiveGain() const {
  float gain = 1.0F;
  // Gains multiply up the tree: -20 dB under a Master at -20 dB gives 0.01, and one silent
  // ancestor silences the group.
  for (const AudioMixerGroup* g = this; g != nullptr; g = g->parent_) gain *= DecibelsToLinear(g->volumeDb());
  return gain;
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name) {
  // The constructor is private, which rules out make_shared.
  std::shared_ptr<AudioMixer> mixer(new AudioMixer());
  mixer->name_ = std::move(name);
  auto master = std::make_unique<AudioMixerGroup>();
  master->name_ = "Master";
  master->path_ = "Master";
  master->mixer_ = mixer.get();
  mixer->groups_.push_back(std::move(master));
  return mixer;
}

std::shared_ptr<AudioMixer> AudioMixer::FromRecord(const AudioMixerRecord& record) {
  auto mixer = Create(record.name);
  // Parameters come before groups, because a group exposes its parameter at its own volume only if
  // the name is still free. The listed starting value therefore wins.
  for (const auto& p : record.exposedParameters) mixer->ExposeParameter(p.name, p.value);
  for (const auto& g : record.groups) {
    // Create has already made Master, so this entry adjusts it instead of adding a second one.
    if (g.name == "Master" && g.parent.empty()) {
      AudioMixerGroup& master = *mixer->groups_.front();
      master.volumeParameter_ = g.volumeParameter;
      master.volumeDb_ = g.volume;
      if (!g.volumeParameter.empty() && !mixer->parameters_.contains(g.volumeParameter))
        mixer->ExposeParameter(g.volumeParameter, g.volume);
      continue;
    }
    // A parent listed after its child is not found yet; the child is logged and skipped while the
    // rest still loads.
    if (!mixer->AddGroup(g.name, g.parent, g.volumeParameter, g.volume))
      Debug::LogError("[AudioMixer] " + record.name + ": group " + g.name + " has no parent " + g.parent);
  }
  return mixer;
}

std::shared_ptr<AudioMixer> AudioMixer::Load(std::string_view path) {
  if (auto mixer = Resources::Find<AudioMixer>(path)) return mixer;
  std::optional<std::string> text = Resources::ReadAssetFile(std::string(path) + ".json");
  if (!text) return nullptr;
  try {
    auto mixer = FromRecord(JsonUtility::FromJson<AudioMixerRecord>(*text));
    // Registered only once built, so a record that fails to parse leaves nothing behind for Find.
    Resources::Register(std::string(path), mixer);
    return mixer;
  } catch (const std::exception& e) {
    Debug::LogError("[Resources] " + std::string(path) + " could not be read: " + e.what());
    return nullptr;
  }
}

AudioMixerGroupPtr AudioMixer::Handle(AudioMixerGroup* group) {
  // The aliasing constructor shares the mixer's ownership count but points at the group. The
  // address holds while groups_ grows, since the vector stores unique_ptrs.
  return AudioMixerGroupPtr(shared_from_this(), group);
}

AudioMixerGroupPtr AudioMixer::AddGroup(std::string name, std::string_view parentPath,
                                        std::string volumeParameter, float volumeDb) {
  AudioMixerGroup* parent = nullptr;
  for (const auto& g : groups_)
    if (g->path_ == parentPath) parent = g.get();
  if (parent == nullptr) return nullptr;
  auto group = std::make_unique<AudioMixerGroup>();
  group->name_ = std::move(name);
  group->path_ = parent->path_ + "/" + group->name_;
  group->mixer_ = this;
  group->parent_ = parent;
  group->volumeParameter_ = std::move(volumeParameter);
  group->volumeDb_ = volumeDb;
  if (!group->volumeParameter_.empty() && !parameters_.contains(group->volumeParameter_))
    ExposeParameter(group->volumeParameter_, volumeDb);
  groups_.push_back(std::move(group));
  return Handle(groups_.back().get());
}

std::vector<AudioMixerGroupPtr> AudioMixer::FindMatchingGroups(std::string_view subPath) {
  std::vector<AudioMixerGroupPtr> found;
  if (subPath.empty()) return found;
  for (const auto& g : groups_) {
    const std::string_view path = g->path_;
    // subPath must cover whole names of the path: a group and those below it match.
    bool match = false;
    // A failed hit does not end the search: for "SFX" in "Master/SFX2/SFX" the first hit is
    // followed by '2', the second ends the path and matches.
    for (std::size_t at = path.find(subPath); at != std::string_view::npos && !match;
         at = path.find(subPath, at + 1)) {
      const std::size_t end = at + subPath.size();
      match = (at == 0 || path[at - 1] == '/') && (end == path.size() || path[end] == '/');
    }
    if (match) found.push_back(Handle(g.get()));
  }
  return found;
}

void AudioMixer::ExposeParameter(std::string name, float defaultValue) {
  // Exposing a name again resets both its current value and its default.
  parameters_.insert_or_assign(std::move(name), Parameter{defaultValue, defaultValue});
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
  auto it = parameters_.find(name);
  if (it == parameters_.end()) return false;
  it->second.value = value;
  return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
  auto it = parameters_.find(name);
  if (it == parameters_.end()) return false;
  value = it->second.value;
  return true;
}

bool AudioMixer::ClearFloat(std::string_view name) {
  auto it = parameters_.find(name);
  if (it == parameters_.end()) return false;
  it->second.value = it->second.defaultValue;
  return true;
}

}  // namespace tarn::engine
