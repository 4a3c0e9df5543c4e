#pragma once

// The ad, attribution and store SDKs a run plays against: the local simulated ones,
// answering as `--ads` and `--attribution` say, and what reached them by the end.

#include <cstdint>
#include <memory>
#include <string>

namespace tarn::platform {
class SimulatedMediationClient;
}

namespace tarn::app {

// Installs the simulated SDKs on the current application ("fill", "nofill" or "fail";
// "organic", "paid", "partial", "ad-id-only" or "no-answer", as checked by the options).
void InstallSimulatedSdks(const std::string& ads, const std::string& attribution);

// A full-screen ad of the current application has the screen.
bool AdShowing();
// Grows with every show the mediation SDK was asked for: a press answered by an ad
// request was answered, even when the ad failed and the screen stayed the same.
std::int64_t AdRequests();

// "Ads: rewarded R requested, C completed, F failed; interstitial I requested, S shown,
// G failed; in-world N impressions", for the current application.
std::string AdsSummaryLine();

}  // namespace tarn::app
