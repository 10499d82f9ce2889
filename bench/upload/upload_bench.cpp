// One measured upload, printed as "<seconds> <peak RSS KiB> <bytes>".
//   upload_bench ours <base url> <file>   upload_drop's own code, in this process
//   upload_bench peer <base url> <file>   curl -F to the same address, as a child process
// Peak RSS: ours is VmHWM of this process's own memory. getrusage(RUSAGE_SELF) would not do: Linux carries the
// peak of the process image before exec over into it, so a program started from a big parent (node, for the
// bench) inherits the parent's size. The peer's figure is its ru_maxrss from wait4, which by the same rule is at
// least this small launcher's size at the spawn (a few MiB, below curl's own).
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "commands/commands.hpp"

extern char** environ;

namespace {

long own_peak_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: upload_bench ours|peer <base url> <file>\n");
    return 2;
  }
  const std::string mode = argv[1], base = argv[2], file = argv[3];
  const auto start = std::chrono::steady_clock::now();
  long peak_kib = 0;
  std::string bytes = "0";
  if (mode == "ours") {
    nlohmann::json args = {{"args", {{"paths", {file}}, {"backendUrl", base}, {"projectId", "bench"}}}};
    auto out = varnu::commands::upload_drop(args);
    if (!out) {
      std::fprintf(stderr, "upload failed: %s\n", out.error().c_str());
      return 1;
    }
    bytes = out.value().at(0).at("size").dump();
    peak_kib = own_peak_kib();
  } else {
    const std::string url = base + "/workspace/artifacts/upload";
    const std::string file_arg = "file=@" + file;
    std::vector<std::string> args{"curl",   "-sS", "--noproxy",       "*",  "-o",         "/dev/null", "-F",
                                  file_arg, "-F",  "projectId=bench", "-F", "role=INPUT", url};
    std::vector<char*> argvp;
    for (auto& a : args) argvp.push_back(a.data());
    argvp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argvp.data(), environ) != 0) return 1;
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    peak_kib = ru.ru_maxrss;
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.6f %ld %s\n", secs, peak_kib, bytes.c_str());
  return 0;
}
