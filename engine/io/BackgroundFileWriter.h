#pragma once

// One file replaced durably (ReplaceFileDurably) on a thread of its own, so the flushes
// that make a replace survive a power cut never hold up the frame. Only the newest text
// matters: a text handed over while a write is in flight replaces any text still waiting,
// so a burst of saves costs one write after the one in progress. The file on disk is at
// every moment one whole text that was handed over, never a mix.

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tarn::engine {

class BackgroundFileWriter {
 public:
  // What the writes since the last look came to.
  struct Outcome {
    std::vector<std::string> errors;  // one message per failed write, oldest first
    bool newestFailed = false;        // the last text handed over was not written
  };

  explicit BackgroundFileWriter(std::filesystem::path file);
  // Waits for the text handed over last: quitting never drops a save.
  ~BackgroundFileWriter();
  BackgroundFileWriter(const BackgroundFileWriter&) = delete;
  BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

  // Hands over the file's next whole text (copied); returns at once. The writer keeps
  // two buffers that trade places, so a store saved again and again allocates nothing
  // once its text stops growing.
  void Write(std::string_view text);
  // Waits until every text handed over is written or has failed.
  Outcome Wait();
  // What finished since the last look, without waiting.
  Outcome Poll();
  // A text is waiting or being written.
  bool busy() const;
  const std::filesystem::path& file() const { return file_; }

 private:
  void Run();
  Outcome TakeLocked();

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;  // a text or the stop arrived
  std::condition_variable idle_;  // the writer has nothing left
  std::string next_;              // the text waiting, when `hasNext_`
  bool hasNext_ = false;
  std::string writingText_;  // the writer thread's own: the text being written
  bool writing_ = false;
  bool stop_ = false;
  Outcome outcome_;
  std::thread thread_;  // started with the first text
};

}  // namespace tarn::engine
