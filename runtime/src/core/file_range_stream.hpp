// The body of an asset answer: exactly the announced bytes of a file, read as the engine asks for them.
#pragma once

#include <cstdint>

#include <gio/gio.h>

namespace rt {

// A stream of `length` bytes of the open file `fd` (owned, closed with the stream) from `offset`. The file is read
// where the engine asks for it and never held in memory; reads go by position, so the file's own offset does not
// matter. The stream is the answer the headers announced, whatever happens to the file while it is served: it ends
// at `length` even when the file has grown since, and it fails (G_IO_ERROR_PARTIAL_INPUT) when the file ends first,
// so that a file cut short never passes for a whole answer.
// Asynchronous reads (the engine's) wait while the process holds much more memory than when the answers began: the
// engine keeps what the page has not yet taken, and a slow page would otherwise make it hold hundreds of MiB.
GInputStream* file_range_stream_new(int fd, std::uint64_t offset, std::uint64_t length);

// The process's private memory in bytes, as the reads above see it: /proc/self/statm unless a test replaces it
// (nullptr puts it back).
using MemoryGauge = std::uint64_t (*)();
void set_memory_gauge_for_testing(MemoryGauge gauge);

}  // namespace rt
