/*
 * Test helpers for the command tests. The helpers start a node script as a child process with
 * pipes on its stdin and stdout, learn its port from the first line it prints, and then drive it
 * over plain libcurl requests to the control endpoints `/__test/reset`, `/__test/script` and
 * `/__test/log`. The log comes back as JSON with flat header arrays and base64 bodies, and it is
 * turned into `Recorded` values. Raw loopback sockets give a port that refuses connections and a
 * listener that never answers. Proxy variables are removed when this file's statics are
 * initialised, before any test body runs.
 */
#include "support.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace testsupport {
namespace {

// Test traffic goes to loopback only: no proxy from the environment may take it elsewhere.
const bool kProxiesCleared = [] {
  for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    unsetenv(name);
  return true;
}();

// Decodes the standard base64 alphabet. `bits` counts spare bits in `val`, starting at -8 so that
// a byte is emitted only once 8 bits are available. For example, "QQ==" gives 'Q'=16 (bits -2),
// then 16*64+16=1040 (bits 4), which emits (1040>>4)&0xFF=65 ('A'). The first '=' then stops the
// loop, so padding and any character outside the alphabet end decoding.
std::string base64_decode(const std::string& in) {
  static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  int val = 0, bits = -8;
  for (char c : in) {
    const auto pos = chars.find(c);
    if (pos == std::string::npos) break;
    val = (val << 6) + static_cast<int>(pos);
    bits += 6;
    if (bits >= 0) {
      out.push_back(static_cast<char>((val >> bits) & 0xFF));
      bits -= 8;
    }
  }
  return out;
}

// libcurl write callback. Returning the full `size*n` tells libcurl that every byte was taken; a
// smaller return would abort the transfer.
extern "C" size_t collect(char* data, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}

}  // namespace

// Collects the values of all entries whose names match `name` ignoring ASCII case, in wire order,
// so repeated headers show up as several values. Names of a different length are skipped before
// the per-character comparison.
std::vector<std::string> Recorded::header(const std::string& name) const {
  std::vector<std::string> out;
  for (const auto& [k, v] : headers) {
    if (k.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < k.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(k[i])) != std::tolower(static_cast<unsigned char>(name[i])))
        same = false;
    }
    if (same) out.push_back(v);
  }
  return out;
}

// Performs one blocking request and returns the response body. Only transport failures throw; an
// HTTP error status still returns its body, because the response code is never checked.
std::string http_request(const std::string& method, const std::string& url, const std::string& body) {
  CURL* e = curl_easy_init();
  std::string out;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
  // "*" disables proxy use for every host, on top of the cleared environment variables.
  curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
  // Stops libcurl from using signals for its timeouts. The 10-second limit covers the whole
  // transfer.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT, 10L);
  if (!body.empty()) {
    // An explicit size keeps the body from being cut at a NUL byte. The body is set only when
    // non-empty, so GET requests carry none.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &out);
  const CURLcode rc = curl_easy_perform(e);
  curl_easy_cleanup(e);
  if (rc != CURLE_OK) throw std::runtime_error("control request failed: " + std::string(curl_easy_strerror(rc)));
  return out;
}

// Spawns `node <script>` with the child's stdin and stdout redirected through pipes. The
// constructor blocks until the child prints its first line, which must read "port N", for example
// "port 41234", which sets `port_` to 41234.
TestServer::TestServer() {
  int in_pipe[2];
  int out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, the read end of `in_pipe` becomes stdin and the write end of `out_pipe` becomes
  // stdout. The ends the child must not hold are closed, so end-of-file can be seen on both sides.
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_addclose(&actions, in_pipe[1]);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  std::string script = VARNU_TEST_SERVER;
  char node[] = "node";
  std::vector<char*> argv{node, script.data(), nullptr};
  const int rc = posix_spawnp(&pid_, "node", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the child's ends. Without this, reading stdout would never see end-of-file if
  // the child exited before printing.
  close(in_pipe[0]);
  close(out_pipe[1]);
  if (rc != 0) throw std::runtime_error("cannot start node");
  stdin_fd_ = in_pipe[1];
  std::string line;
  char c;
  while (read(out_pipe[0], &c, 1) == 1 && c != '\n') line += c;
  close(out_pipe[0]);
  if (line.rfind("port ", 0) != 0) throw std::runtime_error("test server did not start: " + line);
  port_ = std::stoi(line.substr(5));
}

// Closes the child's stdin, sends SIGTERM, then waits so the child is reaped before the object is
// gone.
TestServer::~TestServer() {
  if (stdin_fd_ >= 0) close(stdin_fd_);
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

void TestServer::reset() { http_request("POST", base() + "/__test/reset"); }

void TestServer::script(const nlohmann::json& answers) {
  http_request("POST", base() + "/__test/script", answers.dump());
}

// Each log entry has `method`, `url`, a flat `headers` array alternating name and value, and a
// base64 `body`. A trailing name without a value is dropped by the `i + 1 < size` bound.
std::vector<Recorded> TestServer::log() {
  const auto j = nlohmann::json::parse(http_request("GET", base() + "/__test/log"));
  std::vector<Recorded> out;
  for (const auto& r : j) {
    Recorded rec;
    rec.method = r.at("method").get<std::string>();
    rec.url = r.at("url").get<std::string>();
    const auto& raw = r.at("headers");
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
      rec.headers.emplace_back(raw[i].get<std::string>(), raw[i + 1].get<std::string>());
    rec.body = base64_decode(r.at("body").get<std::string>());
    out.push_back(std::move(rec));
  }
  return out;
}

// Binding to port 0 lets the kernel pick a free loopback port. Because the socket never listens
// and is then closed, connecting to that port is refused until something else takes it.
int closed_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

// Same port choice as `closed_port`, but this socket listens and stays open, so connections
// complete and then see no data at all.
SilentListener::SilentListener() {
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  listen(fd_, 16);  // the kernel completes handshakes; nobody ever reads or answers
  socklen_t len = sizeof addr;
  getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
}

SilentListener::~SilentListener() {
  if (fd_ >= 0) close(fd_);
}

// `mkdtemp` replaces the six X's in place and creates the directory. The filled-in template is the
// path returned.
std::string temp_dir() {
  std::string tmpl = "/tmp/varnu-commands-test-XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp");
  return tmpl;
}

// Binary mode writes the bytes unchanged, including "\r\n" and NUL bytes.
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testsupport
