/*
 * Holds the cutoff and resonance settings of two filters as components; the setters clamp into
 * fixed ranges, and nothing here processes sound.
 */
#pragma once

#include "engine/core/Object.h"

namespace tarn::engine {

// Filters on a source's object; headless only their settings.
class AudioLowPassFilter : public Component {
 public:
  float cutoffFrequency() const { return cutoffFrequency_; }  // Hz, 10..22000
  void SetCutoffFrequency(float hz) {
    // Out-of-range values are pulled to the nearer bound, not rejected: 5 becomes 10 and 30000
    // becomes 22000.
    cutoffFrequency_ = hz < 10.0F ? 10.0F : (hz > 22000.0F ? 22000.0F : hz);
  }
  float lowpassResonanceQ() const { return resonanceQ_; }  // 1..10
  void SetLowpassResonanceQ(float q) { resonanceQ_ = q < 1.0F ? 1.0F : (q > 10.0F ? 10.0F : q); }
  bool WantsFrameCallbacks() const override { return false; }

 private:
  float cutoffFrequency_ = 5000.0F;
  float resonanceQ_ = 1.0F;
};

// Shares the low-pass filter's ranges and starting values, but the two classes are independent, so
// a changed limit must be changed in both.
class AudioHighPassFilter : public Component {
 public:
  float cutoffFrequency() const { return cutoffFrequency_; }  // Hz, 10..22000
  void SetCutoffFrequency(float hz) {
    cutoffFrequency_ = hz < 10.0F ? 10.0F : (hz > 22000.0F ? 22000.0F : hz);
  }
  float highpassResonanceQ() const { return resonanceQ_; }  // 1..10
  void SetHighpassResonanceQ(float q) { resonanceQ_ = q < 1.0F ? 1.0F : (q > 10.0F ? 10.0F : q); }
  bool WantsFrameCallbacks() const override { return false; }

 private:
  float cutoffFrequency_ = 5000.0F;
  float resonanceQ_ = 1.0F;
};

}  // namespace tarn::engine
