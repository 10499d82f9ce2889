// Start-up texts, the manifest thread, and the program's fatal end without a display.
#include <glib.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "runtime/app.hpp"
#include "runtime/process.hpp"

#include "lib/shell.hpp"

namespace {

TEST(Startup, FatalTexts) {
  EXPECT_EQ(shell::thread_failure_message(EAGAIN),
            std::string("unable to create thread with 8MiB stack: ") + std::strerror(EAGAIN));
  EXPECT_EQ(shell::build_failure_message("boom"), "error while running varnu-desktop: boom");
}

TEST(Startup, BigStackThreadHas8MiBAndItsName) {
  std::size_t stack = 0;
  char name[32] = {};
  bool other_thread = false;
  auto caller = pthread_self();
  shell::run_on_big_stack("app-context", [&] {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    pthread_getname_np(pthread_self(), name, sizeof name);
    other_thread = !pthread_equal(caller, pthread_self());
  });
  EXPECT_TRUE(other_thread);
  EXPECT_GE(stack, 8u * 1024 * 1024);
  EXPECT_STREQ(name, "app-context");
}

TEST(Startup, ManifestBuiltOnItsThreadIsComplete) {
  auto config = shell::build_manifest_on_own_thread(rt::EmbeddedAssets{});
  EXPECT_EQ(config.product_name, "Varnu");
  ASSERT_EQ(config.windows.size(), 1u);
}

// In a child: fds 0-2 closed before prepare_process() are open on /dev/null afterwards, and a write to a pipe
// without reader fails with EPIPE instead of killing the process. Exit code 0 means all held.
int hygiene_child() {
  close(0);
  close(1);
  close(2);
  rt::prepare_process();
  struct stat null_st {};
  if (stat("/dev/null", &null_st) != 0) return 10;
  for (int fd = 0; fd <= 2; ++fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return 11 + fd;
    if (st.st_rdev != null_st.st_rdev || !S_ISCHR(st.st_mode)) return 14 + fd;
  }
  // The next file opened must not take a standard fd's number.
  int next = open("/dev/null", O_RDONLY);
  if (next <= 2) return 17;
  int fds[2];
  if (pipe(fds) != 0) return 18;
  close(fds[0]);
  errno = 0;
  ssize_t n = write(fds[1], "x", 1);
  if (n != -1 || errno != EPIPE) return 19;
  return 0;
}

TEST(Startup, ProcessHygieneReopensClosedStdFdsAndIgnoresSigpipe) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) _exit(hygiene_child());
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Runs the program with `env`; returns its wait status and standard error.
int run_program(const std::vector<std::string>& env, std::string& err) {
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(VARNU_DESKTOP_BINARY), nullptr};
  gchar* out = nullptr;
  gchar* error_text = nullptr;
  gint status = 0;
  GError* error = nullptr;
  bool ok =
      g_spawn_sync(nullptr, argv, envp.data(), G_SPAWN_DEFAULT, nullptr, nullptr, &out, &error_text, &status, &error);
  EXPECT_TRUE(ok) << (error ? error->message : "");
  if (error) g_error_free(error);
  err = error_text ? error_text : "";
  g_free(out);
  g_free(error_text);
  return status;
}

TEST(Startup, WithoutADisplayTheProgramAbortsWithTheToolkitMessage) {
  char home[] = "/tmp/varnu-shell-test-XXXXXX";
  ASSERT_NE(mkdtemp(home), nullptr);
  std::string h = home;
  std::string err;
  int status = run_program(
      {"HOME=" + h, "XDG_DATA_HOME=" + h + "/data", "XDG_CACHE_HOME=" + h + "/cache", "PATH=/usr/bin:/bin"}, err);
  EXPECT_TRUE(WIFSIGNALED(status)) << "status " << status << ", stderr: " << err;
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
  }
  EXPECT_NE(err.find("Failed to initialize gtk backend!: "), std::string::npos) << err;
  // Nothing was created before the toolkit: no data folder.
  EXPECT_FALSE(g_file_test((h + "/data/app.varnu.desktop").c_str(), G_FILE_TEST_EXISTS));
  g_autofree char* cmd = g_strdup_printf("rm -rf '%s'", home);
  EXPECT_EQ(system(cmd), 0);
}

}  // namespace
