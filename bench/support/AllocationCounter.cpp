#include "AllocationCounter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

// The counter sits at the allocator itself: malloc and its relatives are defined here,
// so every allocation of the program is seen, operator new's (which calls malloc) and
// those of the C libraries beside it (Bullet's aligned allocator, zlib, curl) alike.
// Each forwards to the C library's own allocator.
extern "C" {
void* __libc_malloc(std::size_t size);                           // NOLINT(bugprone-reserved-identifier)
void* __libc_calloc(std::size_t count, std::size_t size);        // NOLINT(bugprone-reserved-identifier)
void* __libc_realloc(void* p, std::size_t size);                 // NOLINT(bugprone-reserved-identifier)
void* __libc_memalign(std::size_t alignment, std::size_t size);  // NOLINT(bugprone-reserved-identifier)
void __libc_free(void* p);                                       // NOLINT(bugprone-reserved-identifier)
}

// The counter lives outside any application: the allocator has none to ask.
namespace {
std::atomic<long long> gAllocations{0};
std::atomic<bool> gMeasuring{false};
std::atomic<int> gTraceLeft{0};
thread_local bool tTracing = false;  // backtrace may allocate: not traced again

#ifdef TARN_ALLOCATION_PRELOAD
long long TraceAfter();
#endif

void Counted() {
#ifdef TARN_ALLOCATION_PRELOAD
  // A whole process has no measured window: the allocations past a count are traced.
  if (gAllocations.fetch_add(1, std::memory_order_relaxed) == TraceAfter()) gMeasuring.store(true);
#else
  gAllocations.fetch_add(1, std::memory_order_relaxed);
#endif
  if (tTracing || !gMeasuring.load(std::memory_order_relaxed) ||
      gTraceLeft.load(std::memory_order_relaxed) <= 0 || gTraceLeft.fetch_sub(1) <= 0)
    return;
  tTracing = true;
  void* frames[24];
  const int n = backtrace(frames, 24);
  const char header[] = "---- allocation in a measured frame\n";
  (void)!write(2, header, sizeof header - 1);
  backtrace_symbols_fd(frames, n, 2);
  tTracing = false;
}

bool PowerOfTwo(std::size_t n) { return n != 0 && (n & (n - 1)) == 0; }
}  // namespace

extern "C" {
void* malloc(std::size_t size) noexcept {
  Counted();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  Counted();
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
  if (size != 0) Counted();
  return __libc_realloc(p, size);
}
void free(void* p) noexcept { __libc_free(p); }
void* memalign(std::size_t alignment, std::size_t size) noexcept {
  Counted();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  Counted();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  if (!PowerOfTwo(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
  Counted();
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr && size != 0) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(std::size_t size) noexcept {
  Counted();
  return __libc_memalign(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), size);
}
void* pvalloc(std::size_t size) noexcept {
  Counted();
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return __libc_memalign(page, (size + page - 1) / page * page);
}
// The C library's own reallocarray reaches its realloc without passing through ours.
void* reallocarray(void* p, std::size_t count, std::size_t size) noexcept {
  if (size != 0 && count > static_cast<std::size_t>(-1) / size) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(p, count * size);
}
}

namespace tarn::bench {

long long AllocationCount() { return gAllocations.load(std::memory_order_relaxed); }

void ArmAllocationTrace() {
  const char* trace = std::getenv("TARN_TRACE_ALLOCATIONS");
  gTraceLeft.store(trace != nullptr ? std::atoi(trace) : 0);
}

MeasuredAllocations::MeasuredAllocations() : before_(AllocationCount()) { gMeasuring.store(true); }

MeasuredAllocations::~MeasuredAllocations() { Stop(); }

long long MeasuredAllocations::Stop() {
  if (counted_ < 0) {
    gMeasuring.store(false);
    counted_ = AllocationCount() - before_;
  }
  return counted_;
}

}  // namespace tarn::bench

#ifdef TARN_ALLOCATION_PRELOAD
namespace {
// TARN_TRACE_AFTER=<count> with TARN_TRACE_ALLOCATIONS=<n>: the n allocations after the
// first <count> print their call stacks (a count from a shorter run leaves start-up out).
// Read once, before any trace: getenv does not allocate.
long long TraceAfter() {
  static const long long after = [] {
    const char* text = std::getenv("TARN_TRACE_AFTER");
    if (text == nullptr) return -1LL;
    const char* trace = std::getenv("TARN_TRACE_ALLOCATIONS");
    gTraceLeft.store(trace != nullptr ? std::atoi(trace) : 0);
    return std::atoll(text);
  }();
  return after;
}
}  // namespace

// Preloaded into a whole process (LD_PRELOAD), the counter tells its total at exit, to the
// file TARN_ALLOCATION_COUNT_FILE names (appended, one number a line), else to standard error.
namespace {
__attribute__((destructor)) void TellAllocations() {
  char line[32];
  long long n = gAllocations.load();
  int at = sizeof line - 1;
  line[at] = '\n';
  do {
    line[--at] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && at > 0);
  const char* path = std::getenv("TARN_ALLOCATION_COUNT_FILE");
  const int fd = path != nullptr ? ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : 2;
  if (fd < 0) return;
  (void)!::write(fd, line + at, sizeof line - static_cast<std::size_t>(at));
  if (fd != 2) ::close(fd);
}
}  // namespace
#endif
