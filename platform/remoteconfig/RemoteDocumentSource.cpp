/*
 * Loads a whole file into a document result and reports a failed size check, open or read as text
 * in that result. The size is checked before the file is opened, so an oversized file is refused
 * without its contents being read.
 */
#include "platform/remoteconfig/RemoteDocumentSource.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tarn::platform {

namespace {

RemoteDocument Failed(std::string error) {
  RemoteDocument document;
  document.error = std::move(error);
  return document;
}

RemoteDocument ReadFile(const std::string& path, std::size_t maxBytes) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return Failed("cannot read " + path + ": " + ec.message());
  // The limit itself is allowed: with maxBytes 1024, a file of 1024 bytes is read and one of 1025
  // is refused.
  if (size > maxBytes) {
    RemoteDocument refused = Failed(path + " is larger than the largest configuration document");
    refused.tooLarge = true;
    return refused;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return Failed("cannot open " + path);
  RemoteDocument document;
  document.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return Failed("cannot read " + path);
  document.ok = true;
  return document;
}

}  // namespace

RemoteDocument ReadRemoteDocument(const std::string& path, std::size_t maxBytes) {
  return ReadFile(path, maxBytes);
}

}  // namespace tarn::platform
