#pragma once

namespace tarn {

// The one dispatcher of the game's analytics events.
class FirebaseAnalytic {
 public:
  FirebaseAnalytic() = delete;

  // Start-up events of a first launch and of a new user.
  static void FirstOpen();
  static void NewUser();
};

}  // namespace tarn
