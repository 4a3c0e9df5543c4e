// One 0.02 s frame of game cars with and without their visible effects: seven lamps
// (both beams, brake, tail, reverse and both indicators, the indicators blinking as
// hazard lights with their glass objects switching), a tail pipe with smoke, nitrous
// flames, a pop emitter and a lens flare facing a main camera, the collision-spark
// and wheel-particle pools, and a police light bar. The cars circle slowly on flat
// ground with bursts of nitrous, so the smoke, flames and blinking all run.
//
// Heap allocations inside the measured frames are counted by a replaced operator new
// and reported as allocs/frame: the effects must add none to the car's own frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/render/Effects.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/vehicle/CarSettingsData.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "game/vehicle/drivetrain/Kestro_Limiter.h"
#include "game/vehicle/effects/Kestro_Exhaust.h"
#include "game/vehicle/effects/Kestro_Exhausts.h"
#include "game/vehicle/effects/Kestro_Light.h"
#include "game/vehicle/effects/Kestro_Lights.h"
#include "game/vehicle/effects/Kestro_Particles.h"
#include "game/vehicle/effects/Kestro_PoliceSiren.h"
#include "game/vehicle/effects/Kestro_Skidmarks.h"
#include "game/vehicle/input/Kestro_Input.h"
#include "game/vehicle/input/Kestro_Inputs.h"
#include "support/AllocationCounter.h"
#include "support/BenchReport.h"

namespace {

using namespace tarn;
using namespace tarn::engine;

// Measures the time and heap allocations of one game frame for the same circling cars in two
// variants, chosen by a template flag. EffectsScene owns the application, the cars and the single
// input object they share; its constructor registers settings and templates before it builds a
// car, and its Step moves everything on by one frame. StepCars builds a fresh scene, warms it up
// and then times Step alone. The reporter looks the results up by benchmark name and prints the
// two variants side by side.
constexpr float kStep = 0.02f;
// 100 steps of 0.02 s are 2 s: one nitrous burst (frames 0-49) and 50 frames without it. Measuring
// therefore begins at frame 100 and meets the next burst 100 frames later, at frame 200.
constexpr int kWarmSteps = 100;
constexpr const char* kCar = "Rio";
constexpr float kCruiseKmh = 15.0f;  // below the smoke's 20 km/h
constexpr float kSpacing = 30.0f;    // m between the cars' circles
constexpr const char* kPop = "Bench/ExhaustPop";

// Returns the object still inactive, so a caller can add components and set their fields first and
// activate it last. The position is set after the parenting and is relative to the parent.
GameObject* Child(Transform* parent, const char* name, glm::vec3 local = glm::vec3(0.0f)) {
  GameObject* go = GameObject::Create(name);
  go->SetActive(false);
  go->transform()->SetParent(parent, false);
  go->transform()->SetLocalPosition(local);
  return go;
}

void AddLamp(Transform* lights, tarn::LightType type, glm::vec3 local, TexturePtr glow) {
  GameObject* go = Child(lights, "Lamp", local);
  go->AddComponent<Light>();
  auto* renderer = go->AddComponent<MeshRenderer>();
  // Each lamp gets a material of its own, while the glow texture is shared by all of them.
  auto material = Material::Create("Lit/Classic");
  material->SetName("Lamp");
  material->SetTexture(Kestro_Light::EMISSION_MAP_NAME, std::move(glow));
  renderer->SetSharedMaterial(std::move(material));
  auto* lamp = go->AddComponent<Kestro_Light>();
  lamp->lightType = type;
  lamp->emissiveRenderer = renderer;
  // Only the indicators get a glass object, and it is left inactive here.
  if (type == tarn::LightType::IndicatorLeftLight || type == tarn::LightType::IndicatorRightLight)
    lamp->activeRendererObject = Child(go->transform(), "Glass");
  go->SetActive(true);
}

void AddEffects(const CarParts& car, const TexturePtr& glow) {
  Transform* lights = car.lights->transform();
  AddLamp(lights, tarn::LightType::Headlight_LowBeam, {0.6f, 0.6f, 2.1f}, glow);
  AddLamp(lights, tarn::LightType::Headlight_HighBeam, {-0.6f, 0.6f, 2.1f}, glow);
  AddLamp(lights, tarn::LightType::Brakelight, {0.6f, 0.7f, -2.1f}, glow);
  AddLamp(lights, tarn::LightType::Taillight, {-0.6f, 0.7f, -2.1f}, glow);
  AddLamp(lights, tarn::LightType::Reverselight, {0.0f, 0.7f, -2.1f}, glow);
  AddLamp(lights, tarn::LightType::IndicatorLeftLight, {-0.8f, 0.6f, 2.0f}, glow);
  AddLamp(lights, tarn::LightType::IndicatorRightLight, {0.8f, 0.6f, 2.0f}, glow);
  car.lights->lowBeamHeadlights = true;
  car.lights->indicatorsAll = true;

  // The group stays inactive while the pipe below it is put together, and is switched on last,
  // once the particle systems, the flame and both exhaust components exist.
  GameObject* group = Child(car.root->transform(), "Exhausts");
  GameObject* pipe = Child(group->transform(), "Exhaust", {0.5f, 0.35f, -2.2f});
  pipe->SetActive(true);
  // Positive z is the car's front (the headlights sit at 2.1, the pipe at -2.2), so the half turn
  // about y points the pipe backwards.
  pipe->transform()->SetLocalRotation(Euler(0, 180, 0));
  pipe->AddComponent<ParticleSystem>();
  GameObject* flame = Child(pipe->transform(), "Flame");
  flame->SetActive(true);
  flame->AddComponent<ParticleSystem>();
  flame->AddComponent<Light>();
  flame->AddComponent<LensFlare>();
  pipe->AddComponent<Kestro_Exhaust>()->flameOnCutOff = true;
  group->AddComponent<Kestro_Exhausts>();
  group->SetActive(true);

  GameObject* bar = Child(car.root->transform(), "Siren", {0.0f, 1.5f, 0.0f});
  auto* siren = bar->AddComponent<Kestro_PoliceSiren>();
  for (float x : {-0.3f, 0.3f}) {
    GameObject* red = Child(bar->transform(), "Red", {x, 0, 0});
    siren->redLights.emplace_back(red->AddComponent<Light>());
    red->SetActive(true);
    GameObject* blue = Child(bar->transform(), "Blue", {x, 0, 0.1f});
    siren->blueLights.emplace_back(blue->AddComponent<Light>());
    blue->SetActive(true);
  }
  siren->SetSiren(true);
  bar->SetActive(true);
}

class EffectsScene {
 public:
  EffectsScene(int cars, bool effects) : scope_(app_) {
    auto settings = std::make_shared<Kestro_Settings>();
    settings->overrideBehavior = false;
    // The variant is chosen in two places, this flag and the AddEffects call below; the rest of
    // the set-up is the same for both.
    settings->effectsCar = effects;
    settings->exhaustFlameClips = {kPop};
    settings->contactParticles = Kestro_Particles::ContactTemplatePath;
    settings->scratchParticles = Kestro_Particles::ScratchTemplatePath;
    settings->wheelSparkleParticles = Kestro_Particles::WheelSparkleTemplatePath;
    Resources::Register<Kestro_Settings>(Kestro_Settings::ResourcePath, settings);
    // Registered under the name that exhaustFlameClips lists above, so the two must change
    // together.
    Resources::Register<AudioClip>(kPop, AudioClip::Create("ExhaustPop", 11025, 1, 44100));
    Kestro_Particles::InstallTemplates();
    Kestro_Skidmarks::InstallTemplates();

    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -1, 0});
    // The box is 2 m thick and centred at y = -1, which puts its top face at y = 0.
    ground->AddComponent<BoxCollider>()->SetSize({2000, 2, 2000});
    GameObject* camera = GameObject::Create("Camera");
    camera->SetTag(Camera::kMainCameraTag);
    camera->transform()->SetPosition({0, 3, -40});
    camera->AddComponent<Camera>();

    // One input object drives every car, so a single write in Step starts the nitrous on all of
    // them in the same frame.
    inputs_ = std::make_shared<Kestro_Inputs>();
    inputs_->throttleInput = 0.6f;
    inputs_->steerInput = 0.35f;
    const auto record = CarSettings::CarSettingsData::ForCar(kCar);
    if (!record) {
      std::fprintf(stderr, "no settings for %s under the assets folder\n", kCar);
      std::exit(1);
    }
    auto glow = std::make_shared<Texture>("LampGlow", 64, 64);
    // Lays the cars out in a near-square grid. For 10 cars the root is 3.16 and side is 4, so car
    // 9 stands in column 1, row 2, at x = 30 and z = 60.
    const int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(cars)))));
    for (int i = 0; i < cars; ++i) {
      CarShape shape = CarTemplateBuilder::ShapeFor(kCar);
      const int row = i / side;
      shape.position = {static_cast<float>(i % side) * kSpacing, 0.4f, static_cast<float>(row) * kSpacing};
      CarParts car = CarTemplateBuilder::Build(record, shape);
      car.input->OverrideInputs(inputs_);
      // Overwrites the limits already in the list, so it has to follow Build. Every gear gets the
      // same cap.
      std::fill(car.limiter->limitSpeedAtGear.begin(), car.limiter->limitSpeedAtGear.end(), kCruiseKmh);
      if (effects) AddEffects(car, glow);
      cars_.push_back(car);
    }
  }
  // TARN_BENCH_CAR_STATE=1 prints what the effects were doing at the end, to check the
  // measured frames really ran them.
  ~EffectsScene() {
    // Only the variable's presence is tested, so an empty value prints too. This body runs before
    // any member is destroyed, so the application and its cars can still be read.
    if (std::getenv("TARN_BENCH_CAR_STATE") == nullptr) return;
    int smoke = 0, flames = 0, litLamps = 0, lamps = 0;
    float speed = 0.0f;
    for (const CarParts& car : cars_) {
      speed += car.controller->speed / static_cast<float>(cars_.size());
      for (Kestro_Exhaust* pipe : car.root->GetComponentsInChildren<Kestro_Exhaust>()) {
        smoke += pipe->particle->emission().enabled ? 1 : 0;
        flames += pipe->flame->emission().enabled ? 1 : 0;
      }
      for (const auto& lamp : car.lights->lights) {
        ++lamps;
        // A snapshot taken after the last frame: an indicator caught in the dark part of its blink
        // counts as unlit.
        litLamps += lamp->lightSource->intensity() > 0.0f ? 1 : 0;
      }
    }
    std::fprintf(stderr, "%zu cars: mean speed %.1f km/h, %d pipes smoking, %d burning, %d of %d lamps lit\n",
                 cars_.size(), speed, smoke, flames, litLamps, lamps);
  }
  // Nitrous in 1 s bursts every 4 s, so the bottle refills and the flames come back.
  void Step() {
    // 200 frames of 0.02 s are 4 s and 50 are 1 s: frames 0-49 give 1, frames 50-199 give 0, and
    // frame 200 starts over.
    inputs_->nosInput = frame_++ % 200 < 50 ? 1.0f : 0.0f;
    app_.Tick(kStep);
  }

 private:
  // Declared before scope_, which is built from it. Members are destroyed in reverse order, so the
  // application outlives the scope and the car list.
  Application app_;
  Application::Scope scope_;
  std::shared_ptr<Kestro_Inputs> inputs_;
  std::vector<CarParts> cars_;
  long long frame_ = 0;
};

template <bool Effects>
void StepCars(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  EffectsScene scene(cars, Effects);
  for (int i = 0; i < kWarmSteps; ++i) scene.Step();
  // Starts after the warm-up to keep set-up allocations out of the count. Stop comes before the
  // counters are filled, because adding to that map can allocate too.
  tarn::bench::MeasuredAllocations measured;
  for (auto _ : state) scene.Step();
  const long long allocations = measured.Stop();
  state.counters["cars"] = static_cast<double>(cars);
  // Counts the whole scene's allocations per frame, not one car's.
  state.counters["allocs/frame"] =
      static_cast<double>(allocations) /
      static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// Prints the console report, then the medians per car with and without the effects.
class EffectsReporter : public tarn::bench::CarsMedianReporter {
 public:
  // The name must match the counter StepCars sets and the one Finalize asks for.
  EffectsReporter() : CarsMedianReporter({"allocs/frame"}) {}
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nOne 0.02 s frame (median of the repetitions), microseconds per car:\n");
    std::printf("%5s %12s %14s %14s %18s\n", "cars", "plain/car", "effects/car", "plain allocs",
                "effects allocs");
    const auto& plain = Medians("cars/plain");
    const auto& effects = Medians("cars/effects");
    const auto& plainAllocs = Counter("allocs/frame", "cars/plain");
    const auto& effectsAllocs = Counter("allocs/frame", "cars/effects");
    // The effects results decide the rows. A car count without a plain result, as when a filter
    // leaves that variant out, shows 0 in the plain columns.
    for (const auto& [cars, us] : effects) {
      auto value = [cars = cars](const ByCars& m) {
        const auto it = m.find(cars);
        return it != m.end() ? it->second : 0.0;
      };
      // Times are divided by the number of cars, allocations are not.
      std::printf("%5d %12.2f %14.2f %14.1f %18.1f\n", cars, value(plain) / cars, us / cars,
                  value(plainAllocs), value(effectsAllocs));
    }
  }
};

void Register(const char* name, void (*fn)(benchmark::State&)) {
  tarn::bench::RegisterCarCounts(name, fn, {1, 10, 40})->ReportAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv) {
  // Finalize finds the medians by these two names, so renaming one here means renaming it there.
  Register("cars/plain", StepCars<false>);
  Register("cars/effects", StepCars<true>);
  EffectsReporter reporter;
  return tarn::bench::RunBenchmarks(argc, argv, reporter);
}
