/*
 * Exercises the state that the render components keep, with no picture to compare: playback of
 * particle systems, gradients, graphics state warm-up, line points, animator parameters, in-memory
 * textures and static batching. Each test drives a component through its public calls, lets time
 * pass where playback depends on it, and reads the state back. Errors and animator requests are
 * checked through the fixture's log and the call journal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/device/DeviceExtras.h"
#include "engine/json/JsonUtility.h"
#include "engine/render/Animator.h"
#include "engine/render/CallJournal.h"
#include "engine/render/Gradient.h"
#include "engine/render/GraphicsStateCollection.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

// A power of two, so steps add up without rounding error: 0.5 s is exactly 32 steps, and checks at
// the end of a lifetime or duration land on the boundary.
constexpr float kDt = 1.0F / 64.0F;

class RenderStubTest : public test::AppFixture {
 protected:
  // An exhaust: smoke on the pipe with flames and sparks below it.
  ParticleSystem* Exhaust() {
    // The three form a chain, sparks under flames under smoke, so a call on smoke has a grandchild
    // to reach as well as a child.
    GameObject* smoke = GameObject::Create("Smoke");
    GameObject* flames = GameObject::Create("Flames");
    GameObject* sparks = GameObject::Create("Sparks");
    flames->transform()->SetParent(smoke->transform());
    sparks->transform()->SetParent(flames->transform());
    for (GameObject* go : {smoke, flames, sparks}) {
      auto* ps = go->AddComponent<ParticleSystem>();
      ps->Stop();  // they play on awake
    }
    return smoke->GetComponent<ParticleSystem>();
  }
  // Goes one level down the chain. It takes child 0, so the system passed in must have a child;
  // sparks, at the end, has none.
  static ParticleSystem* Child(ParticleSystem* ps) {
    return ps->transform()->GetChild(0)->gameObject()->GetComponent<ParticleSystem>();
  }
};

TEST_F(RenderStubTest, ParticlePlayAndStopReachTheChildSystems) {
  ParticleSystem* smoke = Exhaust();
  ParticleSystem* flames = Child(smoke);
  ParticleSystem* sparks = Child(flames);

  smoke->Play();
  for (ParticleSystem* ps : {smoke, flames, sparks}) EXPECT_TRUE(ps->isPlaying());
  // Only smoke stops here. The later flames->Stop() uses the default, which takes the children
  // along, and so ends sparks too.
  smoke->Stop(/*withChildren=*/false);
  EXPECT_FALSE(smoke->isPlaying());
  EXPECT_TRUE(flames->isPlaying());
  flames->Stop();
  EXPECT_FALSE(sparks->isPlaying());

  sparks->gameObject()->SetActive(false);
  smoke->Play();
  EXPECT_TRUE(flames->isPlaying());
  EXPECT_FALSE(sparks->isPlaying()) << "systems on inactive objects are left out";
}

TEST_F(RenderStubTest, ParticleSystemThatDoesNotLoopStopsAfterItsParticlesDie) {
  ParticleSystem* ps = Exhaust();
  // Emission lasts 1 s and the longest particle life is 0.5 s, so the system is done at 1.5 s. The
  // checks fall at 0.5 s (emitting), 1.25 s (emission over, particles alive) and 1.5 s (stopped).
  ps->main().loop = false;
  ps->main().duration = 1.0F;
  ps->main().startLifetime = MinMaxCurve(0.25F, 0.5F);
  ps->Play(false);
  Seconds(0.5F, kDt);
  EXPECT_TRUE(ps->isEmitting());
  EXPECT_FLOAT_EQ(ps->time(), 0.5F);
  Seconds(0.75F, kDt);
  EXPECT_FALSE(ps->isEmitting()) << "its one-second emission is over";
  EXPECT_TRUE(ps->isPlaying()) << "the last particles still live";
  Seconds(0.25F, kDt);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_TRUE(ps->isStopped());

  ps->Play(false);
  EXPECT_TRUE(ps->isPlaying()) << "a finished system plays again";
  Seconds(0.25F, kDt);
  ps->Pause(false);
  // Five seconds is far beyond the 1.5 s the system needs to finish, so it could not still stand
  // at 0.25 s if paused time counted.
  Seconds(5.0F, kDt);
  EXPECT_TRUE(ps->isPaused());
  ps->Play(false);
  EXPECT_FLOAT_EQ(ps->time(), 0.25F) << "a paused system resumes where it was";
}

TEST_F(RenderStubTest, EmissionAndStartValuesReadBack) {
  ParticleSystem* ps = Exhaust();
  ps->emission().SetRateOverTimeMultiplier(40.0F);
  EXPECT_EQ(ps->emission().rateOverTime.constant(), 40.0F) << "a constant rate is its own multiplier";
  ps->emission().enabled = false;
  ps->Play(false);
  EXPECT_TRUE(ps->isPlaying()) << "emission off does not stop the system";

  Gradient fire;
  // Colour and alpha have separate key lists. At time 1 the colour is red and the alpha has
  // reached 0, which gives (1, 0, 0, 0).
  fire.SetKeys({{Color::yellow(), 0.0F}, {Color::red(), 1.0F}}, {{1.0F, 0.0F}, {0.0F, 1.0F}});
  ps->main().startColor = fire;
  ps->main().startSize = MinMaxCurve(0.5F, 1.5F);
  EXPECT_EQ(ps->main().startColor.Evaluate(1.0F), Color(1.0F, 0.0F, 0.0F, 0.0F));
  // The second argument picks the point between the two sizes: 0.5 + (1.5 - 0.5) x 0.5 = 1.0.
  EXPECT_EQ(ps->main().startSize.Evaluate(0.0F, 0.5F), 1.0F);
}

TEST_F(RenderStubTest, GradientBlendsOrHoldsBetweenKeys) {
  Gradient g;
  // The colour keys are given latest first, yet must be evaluated in time order. The single alpha
  // key holds for the whole range, so every expected alpha is 0.
  g.SetKeys({{Color::blue(), 1.0F}, {Color::red(), 0.0F}}, {{0.0F, 0.5F}});
  struct Case {
    GradientMode mode;
    float t;
    Color expected;
  };
  // Blending at 0.25 between red at 0 and blue at 1 leaves 0.75 red and 0.25 blue. Times outside
  // the keys take the nearest key's colour.
  const Case cases[] = {
      {GradientMode::Blend, -1.0F, {1, 0, 0, 0}},  // before the first key: its value
      {GradientMode::Blend, 0.25F, {0.75F, 0, 0.25F, 0}}, {GradientMode::Blend, 2.0F, {0, 0, 1, 0}},
      {GradientMode::Fixed, 0.25F, {0, 0, 1, 0}},  // the next key's value up to its time
      {GradientMode::Fixed, 0.0F, {1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    g.mode = c.mode;
    EXPECT_EQ(g.Evaluate(c.t), c.expected);
  }
  EXPECT_EQ(Gradient().Evaluate(0.3F), Color::white());
}

TEST_F(RenderStubTest, GraphicsStateCollectionWarmsUpAFewStatesPerCall) {
  auto collection = JsonUtility::FromJson<GraphicsStateCollection>(
      R"({"name":"Race","graphicsDeviceType":11,"runtimePlatform":1,"totalGraphicsStateCount":25,"variantCount":7})");
  EXPECT_EQ(collection.graphicsDeviceType, GraphicsDeviceType::OpenGLES3);
  EXPECT_FALSE(collection.isWarmedUp());

  EXPECT_EQ(collection.WarmUpProgressively(10), 10);
  EXPECT_EQ(collection.WarmUpProgressively(10), 10);
  EXPECT_FALSE(collection.isWarmedUp());
  EXPECT_EQ(collection.WarmUpProgressively(10), 5) << "the last call does what is left";
  EXPECT_TRUE(collection.isWarmedUp());
  // A call with nothing left returns 0 but is still counted: 10 + 10 + 5 + 0 makes 25 states in
  // four calls.
  EXPECT_EQ(collection.WarmUpProgressively(10), 0);
  EXPECT_EQ(collection.completedWarmupCount(), 25);
  EXPECT_EQ(collection.warmUpCallCount(), 4);

  EXPECT_FALSE(collection.MatchesCurrentDevice()) << "the headless desktop runs Vulkan on Linux";
  // Matching needs both the platform and the device type, so the application is rebuilt as Android
  // and the device type is then set on it. The collection is a local value and lives through the
  // rebuild.
  Recreate([this] {
    ApplicationOptions o = DefaultOptions();
    o.platform = RuntimePlatform::Android;
    return o;
  }());
  SystemGraphicsInfo::Data().graphicsDeviceType = GraphicsDeviceType::OpenGLES3;
  EXPECT_TRUE(collection.MatchesCurrentDevice());
  EXPECT_STREQ(SystemGraphicsInfo::graphicsDeviceTypeName(), "OpenGLES3");

  GraphicsStateCollection empty;
  EXPECT_TRUE(empty.isWarmedUp()) << "nothing to warm up";
}

TEST_F(RenderStubTest, LineRendererWritesOnlyTheCountedPoints) {
  auto* line = GameObject::Create("Trace")->AddComponent<LineRenderer>();
  EXPECT_EQ(line->positionCount(), 2);
  line->SetPositionCount(3);
  // The count decides how many points are kept: with three, the fourth point passed to
  // SetPositions is dropped and the line does not grow.
  line->SetPositions({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
  EXPECT_EQ(line->GetPositions(), (std::vector<glm::vec3>{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
  // Index 3 is one past the last point, so the write is refused with a logged error and the count
  // stays at 3.
  line->SetPosition(3, {9, 9, 9});
  EXPECT_EQ(log().Errors().size(), 1U);
  EXPECT_EQ(line->positionCount(), 3);
}

TEST_F(RenderStubTest, AnimatorKeepsItsParametersAndJournalsRequests) {
  auto* banner = GameObject::Create("Banner")->AddComponent<Animator>();
  // Recording is on before the first request because the journal is compared from its first line.
  // The reads further down leave no entry, so only the four requests appear.
  CallJournal::SetRecording(true);
  banner->SetBool("Win", true);
  banner->Play("Show");
  banner->SetBool("Win", false);
  banner->SetTrigger("Pulse");
  EXPECT_FALSE(banner->GetBool("Win"));
  EXPECT_FALSE(banner->GetBool("Lose")) << "an unset parameter reads false";
  EXPECT_TRUE(banner->IsTriggerSet("Pulse"));
  EXPECT_EQ(banner->currentStateName(), "Show");
  EXPECT_EQ(CallJournal::Lines(),
            (std::vector<std::string>{"Banner.SetBool(Win=true)", "Banner.Play(Show)",
                                      "Banner.SetBool(Win=false)", "Banner.SetTrigger(Pulse)"}));
}

TEST_F(RenderStubTest, InMemoryTextureAndSprite) {
  auto texture = std::make_shared<Texture2D>(128, 128);
  texture->name = "Placeholder";
  texture->SetPixel(64, 64, Color(1.0F, 1.0F, 1.0F, 0.5F));
  texture->Apply();
  // Pixels lie row by row, so (64, 64) is at 64 x 128 + 64 = 8256. An alpha of 0.5 is 127.5 in
  // bytes and rounds up to 128.
  EXPECT_EQ(texture->GetPixels32()[64 * 128 + 64], Color32(255, 255, 255, 128));
  EXPECT_EQ(texture->GetPixel(0, 0), Color::clear());
  // Halving 128 down to 1 gives the sizes 128, 64, 32, 16, 8, 4, 2 and 1: eight levels.
  EXPECT_EQ(texture->mipmapCount(), 8);
  EXPECT_EQ(texture->applyCount(), 1);

  // The pivot is given as a fraction of the rectangle, so 0.5 x 128 puts it at pixel 64 on both
  // axes.
  SpritePtr sprite = Sprite::Create(texture, Rect{0, 0, 128, 128}, {0.5F, 0.5F});
  EXPECT_EQ(sprite->texture, texture);
  EXPECT_EQ(sprite->size(), glm::vec2(128, 128));
  EXPECT_EQ(sprite->pivotPixels(), glm::vec2(64, 64));
}

TEST_F(RenderStubTest, StaticBatchingMarksTheRenderersBelowTheRoot) {
  GameObject* props = GameObject::Create("Props");
  GameObject* cone = GameObject::Create("Cone");
  cone->transform()->SetParent(props->transform());
  auto* coneRenderer = cone->AddComponent<MeshRenderer>();
  auto* loose = GameObject::Create("Loose")->AddComponent<MeshRenderer>();
  // Cone is marked because it hangs below props; loose has no parent and stays out. The root
  // itself is remembered for later lookup.
  StaticBatchingUtility::Combine(props);
  EXPECT_TRUE(coneRenderer->isPartOfStaticBatch());
  EXPECT_FALSE(loose->isPartOfStaticBatch());
  ASSERT_EQ(StaticBatchingUtility::combinedRoots().size(), 1U);
  EXPECT_EQ(StaticBatchingUtility::combinedRoots()[0].Get(), props);
}

}  // namespace
}  // namespace tarn::engine
