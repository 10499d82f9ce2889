// The process entry. The shipped program reads no arguments and no environment; the automation build (a test-only
// target) reads exactly one switch, --automation.
#include <cstring>

#include "lib/shell.hpp"

namespace {

[[noreturn]] void program_entry(int argc, char** argv) {
  shell::ShellOptions options;
#ifdef VARNU_AUTOMATION_BUILD
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
#else
  (void)argc;
  (void)argv;
#endif
  shell::start_shell(options);
}

}  // namespace

int main(int argc, char** argv) {
  rt::prepare_process();
  program_entry(argc, argv);
}
