// Reads of files that state no usable length: pipes, devices, and regular files whose stated size is 0 (procfs and
// sysfs files report 0 and still hold text). Such a read must end in bounded time and memory: one call is capped in
// size and time, and all such reads of the process together share one memory budget, so that many drops of /dev/zero
// at once cannot hold more than the budget between them. The bytes live in chunks of 1 MiB mapped from the system,
// which go back to it as soon as the read's owner drops them.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/result.hpp"

namespace varnu::commands {

// Bytes set aside for special-file reads across every call of the process.
class ReadBudget {
 public:
  explicit ReadBudget(std::size_t total) : total_(total) {}
  ReadBudget(const ReadBudget&) = delete;
  ReadBudget& operator=(const ReadBudget&) = delete;

  bool take(std::size_t n);
  void give(std::size_t n);
  std::size_t total() const { return total_; }
  std::size_t in_use() const { return used_.load(); }
  std::size_t peak() const { return peak_.load(); }  // the most ever held at once

  static ReadBudget& process();  // the budget every command uses unless a test hands it another

 private:
  const std::size_t total_;
  std::atomic<std::size_t> used_{0};
  std::atomic<std::size_t> peak_{0};
};

// Bytes read from a special file, in chunks mapped from the system; their budget is given back on destruction.
class UnsizedBytes {
 public:
  static constexpr std::size_t kChunk = 1u << 20;

  explicit UnsizedBytes(ReadBudget& budget) : budget_(&budget) {}
  UnsizedBytes(UnsizedBytes&&) noexcept;
  UnsizedBytes& operator=(UnsizedBytes&&) = delete;
  UnsizedBytes(const UnsizedBytes&) = delete;
  ~UnsizedBytes();

  std::uint64_t size() const { return size_; }
  // Copies up to `len` bytes from `offset`; returns the number copied.
  std::size_t copy_out(std::uint64_t offset, char* out, std::size_t len) const;
  std::string to_string() const;

 private:
  friend rt::Result<UnsizedBytes, std::string> read_unsized(int, std::uint64_t, std::chrono::milliseconds, ReadBudget&);
  struct Unmap {
    void operator()(char* p) const;
  };
  ReadBudget* budget_;
  std::vector<std::unique_ptr<char, Unmap>> chunks_;
  std::uint64_t size_ = 0;
};

// Reads `fd` to its end, at most `max_bytes`, within `time_limit` overall. `fd` must be non-blocking: a FIFO without
// a writer then reads as ended at once (poll() would wait for a writer), and one whose writer is silent waits in
// poll() only until the time is up. Errors are plain causes: the operating system's description, or a sentence naming
// the bound that was reached.
rt::Result<UnsizedBytes, std::string> read_unsized(int fd, std::uint64_t max_bytes,
                                                   std::chrono::milliseconds time_limit, ReadBudget& budget);

// Waits until `fd` can be read or `deadline` passes; false with `error` set when it cannot.
bool wait_readable(int fd, std::chrono::steady_clock::time_point deadline, std::string& error);

std::string os_error(int err);

}  // namespace varnu::commands
