#include "engine/io/BackgroundFileWriter.h"

#include <utility>

#include "engine/io/DurableFile.h"

namespace tarn::engine {

BackgroundFileWriter::BackgroundFileWriter(std::filesystem::path file) : file_(std::move(file)) {}

BackgroundFileWriter::~BackgroundFileWriter() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void BackgroundFileWriter::Write(std::string_view text) {
  {
    std::lock_guard lock(mutex_);
    next_.assign(text);
    hasNext_ = true;
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

BackgroundFileWriter::Outcome BackgroundFileWriter::Wait() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !writing_ && !hasNext_; });
  return TakeLocked();
}

BackgroundFileWriter::Outcome BackgroundFileWriter::Poll() {
  std::lock_guard lock(mutex_);
  return TakeLocked();
}

bool BackgroundFileWriter::busy() const {
  std::lock_guard lock(mutex_);
  return writing_ || hasNext_;
}

BackgroundFileWriter::Outcome BackgroundFileWriter::TakeLocked() {
  // The errors are told once; a failed newest text stays failed until a later one is written.
  Outcome taken{std::move(outcome_.errors), outcome_.newestFailed && !writing_ && !hasNext_};
  outcome_.errors.clear();
  return taken;
}

void BackgroundFileWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || hasNext_; });
    // Stopping still writes what is waiting.
    if (!hasNext_) return;
    // The buffers trade places: the one written last takes the next text.
    writingText_.swap(next_);
    hasNext_ = false;
    writing_ = true;
    lock.unlock();
    std::optional<std::string> error = ReplaceFileDurably(file_, writingText_);
    lock.lock();
    writing_ = false;
    if (error) outcome_.errors.push_back(std::move(*error));
    outcome_.newestFailed = error.has_value() && !hasNext_;
    if (!hasNext_) idle_.notify_all();
  }
}

}  // namespace tarn::engine
