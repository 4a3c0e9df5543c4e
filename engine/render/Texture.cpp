/*
 * Holds a texture's pixels in memory and maps coordinates to them. The pixel list stays empty
 * until the first write, and readers answer transparent black meanwhile; once filled it has width
 * x height entries, row after row. Single-pixel access goes through Index, which applies the wrap
 * mode to each axis, while whole-list access checks the length instead.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"

namespace tarn::engine {

namespace {

int MipCount(int width, int height, bool mipChain) {
  if (!mipChain) return 1;
  int count = 1;
  // Halves the longer side down to 1, rounding down: 5 x 3 goes 5, 2, 1 and has 3 levels.
  for (int size = std::max(width, height); size > 1; size /= 2) ++count;
  return count;
}

int Wrap(int v, int size, TextureWrapMode mode) {
  if (mode == TextureWrapMode::Clamp || mode == TextureWrapMode::MirrorOnce)
    return std::clamp(v, 0, size - 1);
  if (mode == TextureWrapMode::Mirror) {
    const int period = 2 * size;
    // The remainder of a negative number is negative in C++, hence the added period. With size 4,
    // v = -1 gives p = 7 and pixel 0, and v = 4 gives p = 4 and pixel 3, so edge pixels repeat.
    const int p = ((v % period) + period) % period;
    return p < size ? p : period - 1 - p;
  }
  return ((v % size) + size) % size;
}

}  // namespace

// Sizes below 1 become 1. The mip count reads this->width, the corrected size, and the mipChain
// parameter, because mipChain_ is initialised after it.
Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : Texture({}, std::max(width, 1), std::max(height, 1)),
      format_(format),
      mipmapCount_(MipCount(this->width, this->height, mipChain)),
      mipChain_(mipChain) {}

int Texture2D::Index(int x, int y) const {
  return Wrap(y, height, wrapMode) * width + Wrap(x, width, wrapMode);
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
  // Widened before multiplying, so that the product is not computed in int.
  if (pixels_.empty()) pixels_.assign(static_cast<std::size_t>(width) * height, Color32{});
  pixels_[Index(x, y)] = color;
}

Color Texture2D::GetPixel(int x, int y) const {
  if (pixels_.empty()) return Color::clear();
  return pixels_[Index(x, y)];
}

void Texture2D::SetPixels(const std::vector<Color>& colors) {
  if (colors.size() != static_cast<std::size_t>(width) * height) {
    Debug::LogError("Texture2D.SetPixels: the list does not hold width x height pixels.");
    return;
  }
  pixels_.resize(colors.size());
  std::transform(colors.begin(), colors.end(), pixels_.begin(), [](const Color& c) { return Color32(c); });
}

void Texture2D::SetPixels32(const std::vector<Color32>& colors) {
  if (colors.size() != static_cast<std::size_t>(width) * height) {
    Debug::LogError("Texture2D.SetPixels32: the list does not hold width x height pixels.");
    return;
  }
  pixels_ = colors;
}

std::vector<Color32> Texture2D::GetPixels32() const {
  if (pixels_.empty()) return std::vector<Color32>(static_cast<std::size_t>(width) * height);
  return pixels_;
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
  ++applyCount_;
  if (makeNoLongerReadable) readable_ = false;
}

bool Texture2D::Reinitialize(int newWidth, int newHeight) {
  if (newWidth <= 0 || newHeight <= 0) return false;
  width = newWidth;
  height = newHeight;
  mipmapCount_ = MipCount(width, height, mipChain_);
  // The old list no longer fits the new size; emptied, it reads as transparent black until the
  // next write.
  pixels_.clear();
  return true;
}

}  // namespace tarn::engine
