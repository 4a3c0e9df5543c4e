/*
 * Checks the registry that maps a service type to one instance, along with the context getters and
 * resource lookups built around it. Registering prepares the service at once, but the registry
 * does not own it: clearing or unregistering drops the entry without disposing the service. The
 * tests therefore use services on the stack that count their life-cycle calls. They also settle
 * what a caller gets for a duplicate, missing or mistyped entry, and what is logged in each case.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/base/IService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/ServiceResources.h"
#include "game/player/energy/EnergyService.h"
#include "game/remote/RemoteConfigService.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// Counts its life-cycle calls; Prepare may be told to fail.
class ProbeService : public IService {
  TARN_SERVICE_TYPE(ProbeService)

 public:
  void Prepare() override {
    ++prepared;
    // Thrown after the count is raised, so a failed Prepare is still counted as a call.
    if (failPrepare) throw std::runtime_error("boom");
  }
  void Initialize() override { ++initialized; }
  void Dispose() override { ++disposed; }

  bool failPrepare = false;
  int prepared = 0;
  int initialized = 0;
  int disposed = 0;
};

// Serves mostly as a key: the tests register a ProbeService under this type to make the key and
// the actual object disagree.
class OtherService : public IService {
  TARN_SERVICE_TYPE(OtherService)

 public:
  void Prepare() override {}
  void Initialize() override {}
  void Dispose() override {}
};

// Replaces the real Prepare without calling it, so the locator can be tested with an EnergyService
// whose preparation does nothing but count.
class CountingEnergy : public EnergyService {
 public:
  void Prepare() override { ++prepared; }
  int prepared = 0;
};

class ServiceLocatorTest : public test::AppFixture {};

TEST_F(ServiceLocatorTest, SecondRegistrationOfATypeIsRefusedWithOneWarning) {
  CountingEnergy first;
  CountingEnergy second;
  ServiceLocator::Register<EnergyService>(&first);
  // The first registration wins. The refused service is not even prepared, so its caller must not
  // assume it is ready for use.
  ServiceLocator::Register<EnergyService>(&second);

  EXPECT_EQ(ServiceLocator::Get<EnergyService>(), &first);
  EXPECT_EQ(ServiceLocator::Count(), 1u);
  EXPECT_EQ(first.prepared, 1);
  EXPECT_EQ(second.prepared, 0);
  EXPECT_EQ(log().Warnings(),
            std::vector<std::string>{
                "<color=Red>[ServiceLocator]</color> tarn::EnergyService is already registered. Skipping."});
}

TEST_F(ServiceLocatorTest, ThrowingPrepareIsLoggedAndTheServiceStaysRegistered) {
  ProbeService failing;
  failing.failPrepare = true;
  CountingEnergy later;
  ServiceLocator::Register<ProbeService>(&failing);
  ServiceLocator::Register<EnergyService>(&later);

  EXPECT_EQ(ServiceLocator::Get<ProbeService>(), &failing);
  // A failing service must not stop those registered after it. It also stays available through
  // Get, so a successful lookup does not mean that Prepare succeeded.
  EXPECT_EQ(later.prepared, 1);
  EXPECT_EQ(log().Errors(),
            std::vector<std::string>{"[GameInitializer] Error preparing service ProbeService: boom"});
}

TEST_F(ServiceLocatorTest, PreparingErrorNamesTheRunTimeTypeNotTheKey) {
  ProbeService failing;
  failing.failPrepare = true;
  // The key says OtherService while the object is a ProbeService; the error has to name the
  // object, since that is where the exception came from.
  ServiceLocator::Register<OtherService>(&failing);
  EXPECT_TRUE(log().Contains("[GameInitializer] Error preparing service ProbeService: boom"));
}

TEST_F(ServiceLocatorTest, LookupsOfAbsentOrMistypedEntries) {
  ProbeService probe;
  // Stored under a key whose type it is not.
  ServiceLocator::Register<OtherService>(&probe);

  OtherService sentinel;
  // The pointers start out non-null so that a null afterwards proves TryGet overwrote them.
  OtherService* other = &sentinel;
  // True here means only that the key exists. The stored object is not an OtherService, so the
  // pointer comes back null and a caller must test it as well as the result.
  EXPECT_TRUE(ServiceLocator::TryGet(other));
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(ServiceLocator::Get<OtherService>(), nullptr);

  EnergyService energySentinel;
  EnergyService* energy = &energySentinel;
  // With no entry under the key the result is false, and the pointer is still reset rather than
  // left as it was.
  EXPECT_FALSE(ServiceLocator::TryGet(energy));
  EXPECT_EQ(energy, nullptr);
  EXPECT_EQ(ServiceLocator::Get<EnergyService>(), nullptr);
  EXPECT_TRUE(log().lines().empty());
}

TEST_F(ServiceLocatorTest, ClearForgetsEntriesWithoutTouchingTheServices) {
  ProbeService probe;
  CountingEnergy energy;
  ServiceLocator::Register<ProbeService>(&probe);
  ServiceLocator::Register<EnergyService>(&energy);
  ServiceLocator::Clear();

  EXPECT_EQ(ServiceLocator::Count(), 0u);
  EXPECT_EQ(ServiceLocator::Get<ProbeService>(), nullptr);
  EXPECT_EQ(probe.disposed, 0);
  EXPECT_EQ(probe.initialized, 0);
  // A cleared registry takes the same type again.
  ServiceLocator::Register<ProbeService>(&probe);
  // Two calls on the same object: one from the first registration, one from this one after the
  // clear.
  EXPECT_EQ(probe.prepared, 2);
}

TEST_F(ServiceLocatorTest, UnregisterLogsOnlyWhenSomethingWasRemoved) {
  ProbeService probe;
  ServiceLocator::Register<ProbeService>(&probe);
  ServiceLocator::Unregister<ProbeService>();
  ServiceLocator::Unregister<ProbeService>();

  EXPECT_EQ(ServiceLocator::Count(), 0u);
  // The second Unregister finds nothing and stays silent, hence one line for two calls.
  EXPECT_EQ(log().Count("[Service] ProbeService removed."), 1u);
  EXPECT_EQ(probe.disposed, 0);
}

TEST_F(ServiceLocatorTest, EachApplicationHasItsOwnRegistry) {
  ProbeService probe;
  ServiceLocator::Register<ProbeService>(&probe);
  engine::Application other;
  {
    // Makes the other application current for this block only; when the scope ends, lookups go to
    // the fixture's application again.
    engine::Application::Scope scope(other);
    EXPECT_EQ(ServiceLocator::Count(), 0u);
  }
  EXPECT_EQ(ServiceLocator::Get<ProbeService>(), &probe);
}

TEST_F(ServiceLocatorTest, ServiceLoggerIsTaggedWithTheShortTypeName) {
  EnergyService energy;
  energy.Logger.Log("hello");
  EXPECT_EQ(energy.Logger.tag(), "Service: EnergyService");
  EXPECT_TRUE(log().Contains("[Service: EnergyService]: hello"));
}

TEST_F(ServiceLocatorTest, ContextGettersFollowTheRegistry) {
  EXPECT_EQ(ServiceContext::EnergyService(), nullptr);
  CountingEnergy energy;
  ServiceLocator::Register<EnergyService>(&energy);
  EXPECT_EQ(ServiceContext::EnergyService(), &energy);
  ServiceLocator::Clear();
  EXPECT_EQ(ServiceContext::EnergyService(), nullptr);
}

// A section type that the remote configuration does not know, used to make the lookup fail.
struct SomeSection {};

TEST_F(ServiceLocatorTest, RemoteSectionLookupWithoutTheRemoteService) {
  SomeSection dummy;
  SomeSection* section = &dummy;
  EXPECT_FALSE(ServiceContext::TryGetRemoteConfig(section));
  EXPECT_EQ(section, nullptr);
  // A missing service is an error worth logging, while a section the registered service does not
  // have is an ordinary miss and stays silent, as the second half shows.
  EXPECT_EQ(log().Errors(), std::vector<std::string>{"RemoteConfigService is null"});

  // Emptied so that the final check sees only what the second lookup logs.
  log().Clear();
  RemoteConfigService remote;
  ServiceLocator::Register<RemoteConfigService>(&remote);
  section = &dummy;
  EXPECT_FALSE(ServiceContext::TryGetRemoteConfig(section));
  EXPECT_EQ(section, nullptr);
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(ServiceLocatorTest, ServiceResourcesIsFoundInactiveCachedAndRefoundAfterDestruction) {
  EXPECT_EQ(ServiceResources::Instance(), nullptr);

  auto* hidden = engine::GameObject::Create("Resources A");
  // An inactive object must be found too, so the lookup cannot rely on active objects alone.
  hidden->SetActive(false);
  auto* first = hidden->AddComponent<ServiceResources>();
  EXPECT_EQ(ServiceResources::Instance(), first);

  auto* second = engine::GameObject::Create("Resources B")->AddComponent<ServiceResources>();
  EXPECT_EQ(ServiceResources::Instance(), first);  // cached

  // Destroyed at once, not at the end of the frame, so the next call meets a cached object that is
  // already gone and must search again.
  engine::DestroyImmediate(hidden);
  EXPECT_EQ(ServiceResources::Instance(), second);
}

TEST_F(ServiceLocatorTest, ServiceResourcesIsFoundBeforeItsAwakeRuns) {
  auto& world = app().world();
  // Between Begin and EndConstruction the new component exists but its Awake has not run, so
  // Instance must find it by searching rather than wait for it to announce itself.
  world.BeginConstruction();
  auto* resources = engine::GameObject::Create("Resources")->AddComponent<ServiceResources>();
  EXPECT_EQ(ServiceResources::Instance(), resources);
  world.EndConstruction();
}

TEST_F(ServiceLocatorTest, ServiceDataLooksUpByKind) {
  ProbeService probe;
  ServiceData data;
  data.ServiceInfos.push_back({ServiceType::Energy, &probe});
  // A second entry of the same kind without a service; it must not hide the valid one before it.
  data.ServiceInfos.push_back({ServiceType::Energy, nullptr});

  EXPECT_EQ(data.GetService(ServiceType::Energy), &probe);
  EXPECT_TRUE(log().lines().empty());
  // A kind without an entry gives null and one error, so callers have to check the result.
  EXPECT_EQ(data.GetService(ServiceType::Tle), nullptr);
  EXPECT_EQ(log().Errors(), std::vector<std::string>{"[ServiceData] Service of type Tle not found!"});
}

}  // namespace
}  // namespace tarn
