#pragma once

// The store's in-app review as the game calls it: ask for the review information,
// then launch the review flow with it; each answers with an error code (0: none) in a
// later frame. The local store shows its review sheet for 2 s.

#include <functional>
#include <memory>

#include "engine/core/Event.h"
#include "platform/ads/SdkOverlay.h"

namespace tarn::platform {

enum class ReviewErrorCode { NoError = 0, PlayStoreNotFound = 1, NetworkError = 2, ErrorInternal = 3 };

// What the store hands back for one review flow.
struct ReviewInfo {
  int id = 0;
};

class IReviewClient {
 public:
  IReviewClient() = default;
  IReviewClient(const IReviewClient&) = delete;
  IReviewClient& operator=(const IReviewClient&) = delete;
  virtual ~IReviewClient() = default;

  using InfoCallback = std::function<void(ReviewErrorCode, std::shared_ptr<ReviewInfo>)>;
  using LaunchCallback = std::function<void(ReviewErrorCode)>;

  virtual void RequestReviewFlow(InfoCallback completed) = 0;
  virtual void LaunchReviewFlow(std::shared_ptr<ReviewInfo> info, LaunchCallback completed) = 0;
};

// One per application: the local store unless a test or the runner installs another.
class ReviewClient {
 public:
  ReviewClient() = delete;

  static std::shared_ptr<IReviewClient> DefaultInstance();
  static void SetDefaultInstance(std::shared_ptr<IReviewClient> client);
};

class SimulatedReviewClient : public IReviewClient {
 public:
  static constexpr double SheetSeconds = 2.0;

  void RequestReviewFlow(InfoCallback completed) override;
  void LaunchReviewFlow(std::shared_ptr<ReviewInfo> info, LaunchCallback completed) override;

  int requests() const { return requests_; }
  int launches() const { return launches_; }

 private:
  void Step();

  int requests_ = 0;
  int launches_ = 0;
  InfoCallback info_;
  LaunchCallback launch_;
  double sheetEndsAt_ = -1.0;
  SdkOverlay overlay_;
  engine::Subscription step_;
};

}  // namespace tarn::platform
