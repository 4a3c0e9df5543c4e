#pragma once

// Devices as `tarn` processes: data folders signed in to one account share a folder
// standing for the cloud, as the devices of one player do. Between runs a test edits a
// stopped device's store as a player's progress would, or plants a cloud copy.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tarn_test/AppFixture.h"
#include "tarn_test/ChildProcess.h"
#include "tarn_test/Process.h"

namespace tarn::test {

class CloudFolders : public ::testing::Test {
 protected:
  std::filesystem::path Folder(const std::string& name) const { return dir.path() / name; }
  std::filesystem::path Cloud() const { return dir.path() / "cloud"; }

  // One run of `folder` (a 40 s boot unless `mode` says otherwise), with the default
  // seed; its log text in `lastLog`, what it printed in `lastOutput`.
  int Play(const std::string& folder, const std::string& account, std::vector<std::string> extra = {},
           const std::string& mode = "boot") {
    const std::string name = folder + "-" + std::to_string(++runs);
    const std::filesystem::path log = dir.path() / (name + ".log");
    std::vector<std::string> args = {"play",  "--mode",    mode, "--data", Folder(folder).string(),
                                     "--log", log.string()};
    if (mode == "boot") args.insert(args.end(), {"--seconds", "40"});
    if (!account.empty()) {
      args.insert(args.end(), {"--cloud", Cloud().string(), "--account", account});
    }
    args.insert(args.end(), extra.begin(), extra.end());
    const std::filesystem::path output = dir.path() / (name + ".out");
    const int code = RunProcess(TARN_BINARY, args, output);
    lastLog = ReadFile(log);
    lastOutput = ReadFile(output);
    return code;
  }

  // A run that stops itself at its first commit (`hold`: before-commit or
  // after-commit); null when the hold line never came.
  std::unique_ptr<ChildProcess> PlayHeld(const std::string& folder, const std::string& account,
                                         const std::string& hold) {
    heldLog = dir.path() / (folder + "-held-" + std::to_string(++runs) + ".log");
    auto child = std::make_unique<ChildProcess>(
        TARN_BINARY,
        std::vector<std::string>{"play", "--mode", "boot", "--seconds", "40", "--data",
                                 Folder(folder).string(), "--log", heldLog.string(), "--cloud",
                                 Cloud().string(), "--account", account, "--cloud-hold", hold},
        dir.path() / "held.out", dir.path() / "held.err");
    const std::string line = "[SavedGames] Holding " + hold + " of 'rovenhale_progress'";
    // The run is a process of its own: its log is read back while it runs.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (ReadFile(heldLog).find(line) == std::string::npos) {
      if (!child->Running() || std::chrono::steady_clock::now() > until) return nullptr;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return child;
  }

  nlohmann::json Prefs(const std::string& folder) const {
    return nlohmann::json::parse(ReadFile(Folder(folder) / "prefs.json"));
  }
  void Set(const std::string& folder, const std::string& key, nlohmann::json value) {
    nlohmann::json prefs = Prefs(folder);
    prefs[key] = std::move(value);
    std::ofstream(Folder(folder) / "prefs.json", std::ios::binary | std::ios::trunc) << prefs.dump();
  }
  int Money(const std::string& folder) const { return Prefs(folder).at("Money").at("i").get<int>(); }
  bool Logged(const std::string& text) const { return lastLog.find(text) != std::string::npos; }

  TempDir dir;
  std::string lastLog;
  std::string lastOutput;
  std::filesystem::path heldLog;
  int runs = 0;
};

// A snapshot as another writer makes it, byte by byte from the format: the chunk texts,
// a "main" chunk compressed by the system's gzip, and bytes after the last chunk.
class PlantedSnapshot {
 public:
  static constexpr std::int64_t Stamp = 1767225600000;  // 2026-01-01T00:00:00Z

  explicit PlantedSnapshot(const std::filesystem::path& scratch) : scratch_(scratch) {}

  void Chunk(const std::string& id, const std::vector<std::array<std::string, 3>>& records, bool gzip) {
    std::string text;
    for (const auto& [key, type, value] : records)  // keys given in order
      text.append(key)
          .append("\t")
          .append(type)
          .append("\t")
          .append(std::to_string(Stamp))
          .append("\t")
          .append(value)
          .append("\n");
    std::string data = text;
    if (gzip) {
      const std::filesystem::path raw = scratch_ / (id + ".txt");
      std::ofstream(raw, std::ios::binary) << text;
      EXPECT_EQ(RunProcess("/bin/gzip", {"-6", "-n", "-f", raw.string()}), 0);
      data = ReadFile(raw.string() + ".gz");
    }
    chunks_.push_back({id, gzip ? "gz1" : "raw1", static_cast<std::int32_t>(records.size()), data});
  }
  std::string Bytes(std::int64_t revision, int operations) const {
    std::string out = "RVHS";
    Int32(out, 3);
    Int64(out, revision);
    String(out, "");
    Int64(out, Stamp);
    Int32(out, operations);
    for (int i = 0; i < operations; ++i) {
      String(out, "planted-" + std::to_string(i));
      Int32(out, 0);
    }
    Int32(out, static_cast<std::int32_t>(chunks_.size()));
    for (const Planted& chunk : chunks_) {  // added in id order
      String(out, chunk.id);
      Int64(out, revision);
      String(out, chunk.encoding);
      Int32(out, chunk.count);
      Int32(out, static_cast<std::int32_t>(chunk.data.size()));
      out += chunk.data;
    }
    return out + "bytes a reader ignores";
  }
  std::string Data(const std::string& id) const {
    for (const Planted& chunk : chunks_)
      if (chunk.id == id) return chunk.data;
    return {};
  }

 private:
  struct Planted {
    std::string id, encoding;
    std::int32_t count;
    std::string data;
  };
  static void Int32(std::string& out, std::int32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
  }
  static void Int64(std::string& out, std::int64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF);
  }
  static void String(std::string& out, const std::string& text) {
    for (std::size_t n = text.size();; n >>= 7) {
      if (n < 0x80) {
        out += static_cast<char>(n);
        break;
      }
      out += static_cast<char>((n & 0x7F) | 0x80);
    }
    out += text;
  }
  std::filesystem::path scratch_;
  std::vector<Planted> chunks_;
};

}  // namespace tarn::test
