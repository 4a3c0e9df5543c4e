#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Fields.h"

namespace tarn::engine {

class AudioMixer;

// A bus of a mixer that sources play into. Groups form a tree under "Master"; a
// group's path is its chain of names, "Master/SFX".
class AudioMixerGroup {
 public:
  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  AudioMixer* audioMixer() const { return mixer_; }
  AudioMixerGroup* parent() const { return parent_; }
  // The exposed parameter that sets this group's volume, or empty.
  const std::string& volumeParameter() const { return volumeParameter_; }
  // The group's own volume in dB (its parameter's value when it has one).
  float volumeDb() const;
  // The linear gain of the group and every group above it.
  float EffectiveGain() const;

 private:
  friend class AudioMixer;
  std::string name_;
  std::string path_;
  AudioMixer* mixer_ = nullptr;
  AudioMixerGroup* parent_ = nullptr;
  std::string volumeParameter_;
  float volumeDb_ = 0.0F;
};

// A group handle that keeps its mixer alive.
using AudioMixerGroupPtr = std::shared_ptr<AudioMixerGroup>;

// The mixer asset as JSON: groups below "Master" (listed parents first) and the
// exposed parameters with their starting values in dB.
struct AudioMixerRecord {
  struct Group {
    std::string name;
    std::string parent = "Master";  // path of the parent group
    std::string volumeParameter;    // exposed parameter driving the group's volume
    float volume = 0.0F;            // dB
    TARN_FIELDS(name, parent, volumeParameter, volume)
  };
  struct Parameter {
    std::string name;
    float value = 0.0F;  // dB
    TARN_FIELDS(name, value)
  };
  std::string name;
  std::vector<Group> groups;
  std::vector<Parameter> exposedParameters;
  TARN_FIELDS(name, groups, exposedParameters)
};

// A mixer: its group tree and exposed parameters, values in dB. Made through
// Create or Load (it hands out group handles that share its ownership).
class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
 public:
  // A mixer with its "Master" group.
  static std::shared_ptr<AudioMixer> Create(std::string name);
  static std::shared_ptr<AudioMixer> FromRecord(const AudioMixerRecord& record);
  // The mixer at a resource path: one registered in code, else the record
  // `<path>.json`, built once per application; null when there is neither.
  static std::shared_ptr<AudioMixer> Load(std::string_view path);

  const std::string& name() const { return name_; }
  AudioMixerGroupPtr master() { return Handle(groups_.front().get()); }
  // Adds a group under the group at `parentPath`; null when that is missing.
  AudioMixerGroupPtr AddGroup(std::string name, std::string_view parentPath = "Master",
                              std::string volumeParameter = {}, float volumeDb = 0.0F);
  // Groups whose path holds `subPath` as whole names, so a group and those below
  // it ("SFX" finds "Master/SFX" and "Master/SFX/Horns"), in creation order;
  // "Master" gives every group, Master first.
  std::vector<AudioMixerGroupPtr> FindMatchingGroups(std::string_view subPath);
  std::size_t groupCount() const { return groups_.size(); }

  void ExposeParameter(std::string name, float defaultValue = 0.0F);
  // False (and nothing changes) when the parameter is not exposed.
  bool SetFloat(std::string_view name, float value);
  bool GetFloat(std::string_view name, float& value) const;
  // Back to the parameter's starting value.
  bool ClearFloat(std::string_view name);

 private:
  struct Parameter {
    float value = 0.0F;
    float defaultValue = 0.0F;
  };
  AudioMixer() = default;
  AudioMixerGroupPtr Handle(AudioMixerGroup* group);

  std::string name_;
  std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
  std::map<std::string, Parameter, std::less<>> parameters_;
};

using AudioMixerPtr = std::shared_ptr<AudioMixer>;

// Decibels and linear gain; -80 dB and below count as silence.
float DecibelsToLinear(float db);
float LinearToDecibels(float gain);

}  // namespace tarn::engine
