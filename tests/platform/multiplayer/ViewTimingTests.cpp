// When view records leave: in the frame that wrote them, on a beat that keeps its
// rate whatever the frames' lengths.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RoomHarness.h"

namespace tarn::platform::mp::test {
namespace {

// Holds what is sent until it is flushed or serviced, as ENet does; otherwise the
// loopback end it wraps.
class HeldTransport final : public ClientTransport {
 public:
  explicit HeldTransport(std::unique_ptr<ClientTransport> inner) : inner_(std::move(inner)) {}
  void Connect(Handlers handlers) override { inner_->Connect(std::move(handlers)); }
  void Send(std::span<const std::uint8_t> frame, Delivery delivery) override {
    held.emplace_back(ByteArray(frame.begin(), frame.end()), delivery);
  }
  void Disconnect() override { inner_->Disconnect(); }
  void Service() override {
    inner_->Service();
    Flush();
  }
  void Flush() override {
    for (auto& [frame, delivery] : held) inner_->Send(frame, delivery);
    held.clear();
  }
  int RoundTripMs() const override { return inner_->RoundTripMs(); }

  std::vector<std::pair<ByteArray, Delivery>> held;

 private:
  std::unique_ptr<ClientTransport> inner_;
};

constexpr int kSceneView = 5;

TEST(ViewTiming, ARecordLeavesInTheFrameThatWroteIt) {
  RoomHarness h;
  HeldTransport* held = nullptr;
  h.Add("Writer");
  h.Add("Reader");
  h.client(0).SetTransportFactory([&](const ServerSettings&) {
    auto transport = std::make_unique<HeldTransport>(h.hub.CreateClient());
    held = transport.get();
    return transport;
  });
  h.CreateRoom(0, "r");
  h.JoinRoom(1, "r");
  int frame = 0;
  std::vector<int> writtenIn, readIn;
  h.Do(0, [&](Client& c) {
    c.RegisterSceneView(kSceneView)->AddObserved([&](ViewStream& s, const MessageInfo&) {
      if (!s.IsWriting()) return;
      s.SendNext(Value(static_cast<std::int32_t>(frame)));
      writtenIn.push_back(frame);
    });
    return true;
  });
  h.Do(1, [&](Client& c) {
    c.RegisterSceneView(kSceneView)->AddObserved([&](ViewStream& s, const MessageInfo&) {
      if (s.IsReading()) readIn.push_back(frame - *s.ReceiveNext<std::int32_t>());
    });
    return true;
  });
  for (frame = 0; frame < 60; ++frame) {
    h.Step();
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->held.empty()) << "frame " << frame << " kept " << held->held.size() << " frames back";
  }
  ASSERT_GE(writtenIn.size(), 9u);
  ASSERT_GE(readIn.size(), 8u);
  // Sent in its own frame, relayed by the server in that frame, read in the next.
  for (int lag : readIn) EXPECT_EQ(lag, 1);
}

TEST(ViewTiming, TheBeatKeepsItsRateAndSkipsWhatALateFrameMissed) {
  struct Case {
    const char* what;
    std::vector<float> pattern;  // frame lengths, repeated
    int hitchAt = -1;            // a frame of 0.2 s in place of this one
    int expected;                // records in ten seconds at 20 a second
  };
  const std::vector<Case> cases = {
      {"5 ms ticks", {0.005f}, -1, 200},
      {"60 fps", {1.0f / 60.0f}, -1, 200},
      {"jittery 60 fps", {0.010f, 0.0233f, 0.0167f, 0.0120f, 0.0213f}, -1, 200},
      // The 0.2 s frame misses three beats; the beat after it is on time again.
      {"one late frame", {0.005f}, 1000, 197},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RoomHarness h;
    h.Add("Solo");
    h.CreateRoom(0, "r");
    int records = 0;
    h.Do(0, [&](Client& cl) {
      cl.SetSerializationRate(20);
      cl.RegisterSceneView(kSceneView)->AddObserved([&](ViewStream& s, const MessageInfo&) {
        if (!s.IsWriting()) return;
        s.SendNext(Value(std::int32_t{1}));
        ++records;
      });
      return true;
    });
    double elapsed = 0.0;
    for (int n = 0; elapsed < 10.0 - 1e-6; ++n) {
      const float dt = n == c.hitchAt ? 0.2f : c.pattern[static_cast<std::size_t>(n) % c.pattern.size()];
      h.members[0]->app->Tick(dt);
      elapsed += dt;
      h.now += dt;
      h.server.Service(h.now);
    }
    EXPECT_NEAR(records, c.expected, 1);
  }
}

}  // namespace
}  // namespace tarn::platform::mp::test
