// Shared pieces of the command tests: the loopback test server and small helpers.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/commands.hpp"

namespace testsupport {

// A command's error text, or its value marked as one, so a failed expectation shows what came instead.
inline std::string error_of(const varnu::commands::Outcome& o) {
  return o ? "<value " + o.value().dump() + ">" : o.error();
}

struct Recorded {
  std::string method;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;  // in wire order
  std::string body;

  // Every value of a header, compared without regard to case of the name.
  std::vector<std::string> header(const std::string& name) const;
};

// The node test server on 127.0.0.1 (tests/unit/commands/test_server.mjs). Stops when destroyed.
class TestServer {
 public:
  TestServer();
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }
  void reset();
  // Answers for the next requests, in order: {"status", "body", "contentType"} or {"never": true}.
  void script(const nlohmann::json& answers);
  std::vector<Recorded> log();

 private:
  int pid_ = -1;
  int stdin_fd_ = -1;
  int port_ = 0;
};

// A loopback port that refuses connections (bound, never listened on, then closed).
int closed_port();
// A loopback listener that accepts connections and never answers (stays open for the object's life).
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

std::string temp_dir();
void write_file(const std::string& path, const std::string& bytes);
// Plain HTTP for the control endpoints, through libcurl directly.
std::string http_request(const std::string& method, const std::string& url, const std::string& body = {});

}  // namespace testsupport
