/*
 * Reads data of unknown length into 1 MiB anonymous mappings, charging every mapped chunk to a
 * shared ReadBudget, and also supplies the error text and readiness wait that other readers reuse.
 * read_unsized alternates non-blocking reads with wait_readable and grows an UnsizedBytes one
 * chunk at a time. The chunks' budget returns when that object is destroyed, whether it is handed
 * back as the result or dropped on an error return. ReadBudget keeps its counts in atomics, so
 * reads on several threads take and give without a lock.
 */
#include "commands/unsized_read.hpp"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace varnu::commands {

namespace {
constexpr const char* kSlowUnsizedFile =
    "not read to its end within the time allowed for a file that is not a "
    "regular file";
}  // namespace

std::string os_error(int err) { return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")"; }

// Claims n bytes only if they fit. A failed compare-exchange reloads the current count and the fit
// test is made again, so two takers can never together pass total_. Example: with 64 MiB total and
// 63 MiB in use, one take of 1 MiB succeeds and a second fails.
bool ReadBudget::take(std::size_t n) {
  std::size_t used = used_.load();
  do {
    if (n > total_ - used) return false;
  } while (!used_.compare_exchange_weak(used, used + n));
  // Raises peak_ to the new level unless another thread has already recorded a higher one; a
  // failed exchange reloads peak and the test repeats.
  std::size_t peak = peak_.load();
  while (used + n > peak && !peak_.compare_exchange_weak(peak, used + n)) {
  }
  return true;
}

void ReadBudget::give(std::size_t n) { used_.fetch_sub(n); }

ReadBudget& ReadBudget::process() {
  // As much as one special file may hold: several reads at once share it rather than multiply it.
  static ReadBudget budget(64u << 20);
  return budget;
}

void UnsizedBytes::Unmap::operator()(char* p) const { ::munmap(p, kChunk); }

// The source's chunks are cleared, so its destructor gives back 0 bytes and only the new owner
// returns the budget.
UnsizedBytes::UnsizedBytes(UnsizedBytes&& other) noexcept
    : budget_(other.budget_), chunks_(std::move(other.chunks_)), size_(other.size_) {
  other.chunks_.clear();
  other.size_ = 0;
}

// Each chunk was taken from the budget in full, even a partly filled last one, so the whole count
// of chunks is given back.
UnsizedBytes::~UnsizedBytes() { budget_->give(chunks_.size() * kChunk); }

// Walks chunk by chunk. With kChunk at 1,048,576, offset 1,500,000 falls in chunk 1 at byte
// 451,424. Each copy stops at the chunk's end, at len, or at size_, whichever comes first. An
// offset at or past size_ copies nothing and returns 0.
std::size_t UnsizedBytes::copy_out(std::uint64_t offset, char* out, std::size_t len) const {
  std::size_t done = 0;
  while (done < len && offset < size_) {
    const std::size_t chunk = static_cast<std::size_t>(offset / kChunk);
    const std::size_t at = static_cast<std::size_t>(offset % kChunk);
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>({len - done, kChunk - at, size_ - offset}));
    std::memcpy(out + done, chunks_[chunk].get() + at, n);
    done += n;
    offset += n;
  }
  return done;
}

std::string UnsizedBytes::to_string() const {
  std::string out(static_cast<std::size_t>(size_), '\0');
  copy_out(0, out.data(), out.size());
  return out;
}

bool wait_readable(int fd, std::chrono::steady_clock::time_point deadline, std::string& error) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      error = kSlowUnsizedFile;
      return false;
    }
    pollfd p{fd, POLLIN, 0};
    // The timeout is capped at 1,000,000 ms so it fits poll's int; a longer wait loops and
    // recomputes what is left.
    const int r = ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1'000'000)));
    if (r > 0) return true;  // readable, at its end, or failed: the read tells which
    // A timeout (r == 0) or an interrupted poll goes round again, and the deadline test at the top
    // decides.
    if (r < 0 && errno != EINTR) {
      error = os_error(errno);
      return false;
    }
  }
}

rt::Result<UnsizedBytes, std::string> read_unsized(int fd, std::uint64_t max_bytes,
                                                   std::chrono::milliseconds time_limit, ReadBudget& budget) {
  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  UnsizedBytes bytes(budget);
  std::string error;
  for (;;) {
    // Holding exactly max_bytes is not enough. One more byte is read to tell a file that ends at
    // the cap (0, success) from one that goes on (error).
    if (bytes.size_ >= max_bytes) {
      // Full: the file is within the cap only if it ends here.
      char probe;
      const ssize_t n = ::read(fd, &probe, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) {
        if (!wait_readable(fd, deadline, error)) return error;
        continue;
      }
      if (n < 0) return os_error(errno);
      if (n == 0) return bytes;
      return "not a regular file and larger than " + std::to_string(max_bytes) + " bytes";
    }
    const std::size_t at = static_cast<std::size_t>(bytes.size_ % UnsizedBytes::kChunk);
    // A chunk is mapped only when every mapped chunk is full, which includes the first pass when
    // none exists. The budget is taken before mapping and given back if the mapping fails.
    if (at == 0 && bytes.size_ == bytes.chunks_.size() * UnsizedBytes::kChunk) {
      if (!budget.take(UnsizedBytes::kChunk)) {
        return "not a regular file, and other reads of such files hold the " + std::to_string(budget.total()) +
               " bytes set aside for them";
      }
      void* p = ::mmap(nullptr, UnsizedBytes::kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) {
        budget.give(UnsizedBytes::kChunk);
        return os_error(errno);
      }
      bytes.chunks_.emplace_back(static_cast<char*>(p));
    }
    // Keeps one read inside the current chunk and inside the cap.
    const std::size_t room =
        static_cast<std::size_t>(std::min<std::uint64_t>(UnsizedBytes::kChunk - at, max_bytes - bytes.size_));
    const ssize_t n = ::read(fd, bytes.chunks_.back().get() + at, room);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        if (!wait_readable(fd, deadline, error)) return error;
        continue;
      }
      return os_error(errno);
    }
    if (n == 0) return bytes;
    // The deadline is checked after data arrives too, so a source that keeps trickling bytes
    // cannot outlast time_limit.
    if (std::chrono::steady_clock::now() > deadline) return std::string(kSlowUnsizedFile);
    bytes.size_ += static_cast<std::uint64_t>(n);
  }
}

}  // namespace varnu::commands
