#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/math/Color.h"

namespace tarn::engine {

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };
enum class TextureFormat { Alpha8 = 1, RGB24 = 3, RGBA32 = 4, ARGB32 = 5 };

// An image on the graphics card. Headless only its name, size and sampling
// settings matter. A texture asset is the record `<assets>/<path>.json` of these
// fields, loaded with Resources::Load<Texture>(path) so one path is one texture.
struct Texture {
  std::string name;
  int width = 0;   // pixels
  int height = 0;  // pixels
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;
  int anisoLevel = 1;
  TARN_FIELDS(name, width, height, filterMode, wrapMode, anisoLevel)

  Texture() = default;
  Texture(std::string textureName, int w, int h) : name(std::move(textureName)), width(w), height(h) {}
  Texture(const Texture&) = default;
  Texture& operator=(const Texture&) = default;
  virtual ~Texture() = default;
};

using TexturePtr = std::shared_ptr<Texture>;

// A texture made in memory. Its pixels are kept, 8 bits a channel, only once one
// is written, so textures that are only sized cost nothing; unwritten pixels read
// as transparent black.
class Texture2D : public Texture {
 public:
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true);

  TextureFormat format() const { return format_; }
  int mipmapCount() const { return mipmapCount_; }
  bool isReadable() const { return readable_; }

  // Coordinates outside the image wrap or clamp as wrapMode says.
  void SetPixel(int x, int y, const Color& color);
  Color GetPixel(int x, int y) const;
  // Row by row from the bottom left; the list must hold width x height pixels
  // (otherwise the error is logged and nothing changes).
  void SetPixels(const std::vector<Color>& colors);
  void SetPixels32(const std::vector<Color32>& colors);
  std::vector<Color32> GetPixels32() const;
  // Uploads the written pixels; counted, since uploads are what a device pays for.
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
  int applyCount() const { return applyCount_; }
  // Resizes; the pixels are dropped.
  bool Reinitialize(int width, int height);

 private:
  int Index(int x, int y) const;

  TextureFormat format_;
  int mipmapCount_ = 1;
  bool mipChain_ = true;
  bool readable_ = true;
  int applyCount_ = 0;
  std::vector<Color32> pixels_;
};

using Texture2DPtr = std::shared_ptr<Texture2D>;

}  // namespace tarn::engine
