#pragma once

// PNG files of in-memory textures, through libpng: 8 bits a channel, RGBA, the rows
// top first as the format keeps them (a Texture2D keeps them bottom first).

#include <filesystem>
#include <optional>
#include <string>

namespace tarn::engine {

class Texture2D;

struct PngEncoding {
  std::string bytes;  // the whole file
  std::string error;  // empty when it worked
  bool ok() const { return error.empty(); }
};

// The PNG file of `texture`'s pixels (transparent black where none was written).
PngEncoding EncodePng(const Texture2D& texture);

// Encodes `texture` and replaces `file` with it durably (ReplaceFileDurably), creating
// its folder; nothing when it worked, otherwise why not, with any earlier file kept.
std::optional<std::string> WritePngDurably(const std::filesystem::path& file, const Texture2D& texture);

}  // namespace tarn::engine
