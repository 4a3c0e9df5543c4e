#pragma once

// Replacing a file so that a crash or a power cut at any moment leaves either the old
// or the new complete file: the text goes to a temporary file beside the target, is
// flushed, renamed over the target, and the folder is flushed so the rename itself
// survives. Each write has a temporary of its own (`<name>.<pid>.<random>.tmp`), so two
// writers of one file never write into each other's temporary; a temporary whose writer
// has died is only ever a replace that did not finish and can go.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarn::engine {

// Replaces `file` with `text`, creating its folder when missing. Nothing when it
// worked; otherwise what failed (naming the path), with the previous file untouched
// when the failure came before the rename.
std::optional<std::string> ReplaceFileDurably(const std::filesystem::path& file, std::string_view text);

// The same replace without the two flushes: the file is one whole text at every moment
// and a killed process leaves it whole (the kernel holds what was written), but a power
// cut may leave an empty or partial file under the name. For a file kept beside a
// durable copy that the reader falls back on.
std::optional<std::string> ReplaceFileUnflushed(const std::filesystem::path& file, std::string_view text);

// Removes the temporaries of `file` left by writers that no longer run (and the single
// `<name>.tmp` of older builds); the number removed. Those of a running process stay:
// it may be saving right now.
std::size_t RemoveStaleTemporaries(const std::filesystem::path& file);

}  // namespace tarn::engine
