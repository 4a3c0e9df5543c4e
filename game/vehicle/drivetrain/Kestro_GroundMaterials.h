#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/json/JsonUtility.h"
#include "engine/physics/PhysicMaterial.h"

namespace tarn {

// Tyre values of one kind of ground.
struct GroundMaterialFrictions {
  engine::PhysicMaterialPtr groundMaterial;  // identifies the ground, compared by identity
  float forwardStiffness = 1.0f;             // multiplier of the forward friction curve
  float sidewaysStiffness = 1.0f;            // multiplier of the sideways friction curve
  float slip = 0.25f;                        // total slip above which the tyre skids
  float damp = 0.25f;                        // wheel damping rate, N·m per rad/s
  float volume = 1.0f;                       // skid sound volume, 0..1
  std::string groundParticles;               // particle template path
  engine::AudioClipPtr groundSound;          // skid sound
  std::string skidmark;                      // skid mark template path
  TARN_FIELDS(groundMaterial, forwardStiffness, sidewaysStiffness, slip, damp, volume, groundParticles,
              groundSound, skidmark)
};

// A terrain's texture layers mapped onto ground kinds.
struct TerrainFrictions {
  struct SplatmapIndexes {
    int index = 0;  // entry of `frictions` for the layer at this position
    TARN_FIELDS(index)
  };
  engine::PhysicMaterialPtr groundMaterial;  // the terrain collider's material
  std::vector<SplatmapIndexes> splatmapIndexes;
  TARN_FIELDS(groundMaterial, splatmapIndexes)
};

// The friction table shared by every wheel, a record at the resource path
// "Kestro_GroundMaterials". Materials and clips are authored as resource paths, so a
// loaded table holds the very objects the colliders use.
class Kestro_GroundMaterials {
 public:
  static constexpr const char* ResourcePath = "Kestro_GroundMaterials";

  std::vector<GroundMaterialFrictions> frictions;  // index 0 is the default ground
  std::vector<TerrainFrictions> terrainFrictions;
  TARN_FIELDS(frictions, terrainFrictions)

  // The table of the current application, loaded on first use; null while the
  // resource is missing (a table registered in code later is picked up).
  static Kestro_GroundMaterials* Instance();

  // Faults of configuration that the wheels meet every step; each kind is logged
  // once per application.
  enum class Fault : std::uint32_t {
    EmptyTable = 1u << 0,
    GroundIndexOutOfRange = 1u << 1,
    ShortSplatmapIndexes = 1u << 2,
    TerrainCellOutOfRange = 1u << 3,
  };
  // True the first time `fault` is reported in this application (the caller logs).
  static bool FirstReport(Fault fault);
};

}  // namespace tarn

namespace tarn::engine {

// A material field holds the material's resource path; reading loads it, so every
// record naming one path shares one material.
template <>
struct JsonFieldTraits<PhysicMaterialPtr> {
  static void Write(JsonWriter& w, const PhysicMaterialPtr& v);
  static bool Read(const Json& j, PhysicMaterialPtr& v);
};

// A clip field holds the clip's resource path, as a material field does.
template <>
struct JsonFieldTraits<AudioClipPtr> {
  static void Write(JsonWriter& w, const AudioClipPtr& v);
  static bool Read(const Json& j, AudioClipPtr& v);
};

}  // namespace tarn::engine
