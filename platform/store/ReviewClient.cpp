/*
 * Gives access to one shared review client and supplies a local one that simulates the store. The
 * simulated client keeps the callbacks it is given and answers them from a frame step, registered
 * on the first call, so no callback runs inside the request or the launch itself. A launch is
 * answered once its sheet time has passed.
 */
#include "platform/store/ReviewClient.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"

namespace tarn::platform {

namespace {

struct ReviewRegistry {
  std::shared_ptr<IReviewClient> instance;
};

}  // namespace

std::shared_ptr<IReviewClient> ReviewClient::DefaultInstance() {
  ReviewRegistry& registry = engine::Statics<ReviewRegistry>();
  if (!registry.instance) registry.instance = std::make_shared<SimulatedReviewClient>();
  return registry.instance;
}

void ReviewClient::SetDefaultInstance(std::shared_ptr<IReviewClient> client) {
  engine::Statics<ReviewRegistry>().instance = std::move(client);
}

void SimulatedReviewClient::RequestReviewFlow(InfoCallback completed) {
  ++requests_;
  info_ = std::move(completed);
  if (!step_) step_ = engine::Application::Require().AddFrameStep([this] { Step(); });
}

void SimulatedReviewClient::LaunchReviewFlow(std::shared_ptr<ReviewInfo> info, LaunchCallback completed) {
  ++launches_;
  if (!step_) step_ = engine::Application::Require().AddFrameStep([this] { Step(); });
  if (info == nullptr) {
    // Step ends a launch with NoError, so this wrapper drops that code and reports ErrorInternal;
    // the end time of 0.0 means there is no sheet to wait for.
    launch_ = [completed](ReviewErrorCode) {
      if (completed) completed(ReviewErrorCode::ErrorInternal);
    };
    sheetEndsAt_ = 0.0;
    return;
  }
  launch_ = std::move(completed);
  sheetEndsAt_ = engine::Time::unscaledTimeAsDouble() + SheetSeconds;
  overlay_.Show("ReviewSheet", "Rate Tarn Racing");
  engine::Debug::Log("[Review] In-app review shown");
}

void SimulatedReviewClient::Step() {
  if (info_) {
    const InfoCallback completed = std::move(info_);
    // Cleared before the call, so a request made inside the callback is kept rather than wiped.
    info_ = nullptr;
    completed(ReviewErrorCode::NoError, std::make_shared<ReviewInfo>(ReviewInfo{requests_}));
  }
  if (launch_ && engine::Time::unscaledTimeAsDouble() >= sheetEndsAt_) {
    const LaunchCallback completed = std::move(launch_);
    launch_ = nullptr;
    overlay_.Hide();
    if (completed) completed(ReviewErrorCode::NoError);
  }
}

}  // namespace tarn::platform
