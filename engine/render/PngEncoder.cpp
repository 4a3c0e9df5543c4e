/*
 * Turns a texture's pixels into a PNG in memory and, on request, onto disk. EncodePng copies the
 * pixels, describes them to libpng and compresses them into a string; WritePngDurably hands that
 * string to ReplaceFileDurably only if encoding succeeded, so a failed encode leaves the disk
 * untouched.
 */
#include "engine/render/PngEncoder.h"

#include <png.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/io/DurableFile.h"
#include "engine/math/Color.h"
#include "engine/render/Texture.h"

namespace tarn::engine {

namespace {

static_assert(sizeof(Color32) == 4, "a pixel is four bytes, as libpng's RGBA rows hold them");

// Frees libpng's control structure on every way out.
class ImageControl {
 public:
  ImageControl() {
    std::memset(&image_, 0, sizeof image_);
    // libpng refuses a png_image whose version is not set.
    image_.version = PNG_IMAGE_VERSION;
  }
  // The structure owns a pointer that the destructor frees; a copy would free it twice.
  ImageControl(const ImageControl&) = delete;
  ImageControl& operator=(const ImageControl&) = delete;
  ~ImageControl() { png_image_free(&image_); }
  png_image& image() { return image_; }

 private:
  png_image image_{};
};

}  // namespace

PngEncoding EncodePng(const Texture2D& texture) {
  PngEncoding out;
  if (texture.width <= 0 || texture.height <= 0) {
    out.error = "the texture has no pixels";
    return out;
  }
  const std::vector<Color32> pixels = texture.GetPixels32();
  ImageControl control;
  png_image& image = control.image();
  image.width = static_cast<png_uint_32>(texture.width);
  image.height = static_cast<png_uint_32>(texture.height);
  image.format = PNG_FORMAT_RGBA;
  // A negative stride walks the buffer from its last row: the texture's top row.
  const auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
  png_alloc_size_t size = 0;
  // With no buffer given, libpng only measures and puts the length in size; the second call takes
  // size as the buffer's capacity.
  if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), stride, nullptr) == 0) {
    out.error = image.message;
    return out;
  }
  out.bytes.resize(size);
  if (png_image_write_to_memory(&image, out.bytes.data(), &size, 0, pixels.data(), stride, nullptr) == 0) {
    out.error = image.message;
    out.bytes.clear();
    return out;
  }
  // The second call sets size to the bytes really written.
  out.bytes.resize(size);
  return out;
}

std::optional<std::string> WritePngDurably(const std::filesystem::path& file, const Texture2D& texture) {
  const PngEncoding png = EncodePng(texture);
  if (!png.ok()) return "cannot encode " + file.string() + ": " + png.error;
  return ReplaceFileDurably(file, png.bytes);
}

}  // namespace tarn::engine
