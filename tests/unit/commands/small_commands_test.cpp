/*
 * Tests three commands called directly, without dispatch. ping_backend runs against a scripted
 * local test server and a listener that never answers. read_dropped_file runs against files
 * written into a temporary folder. open_url runs against a recorder installed as the desktop's
 * handler through private XDG folders. Each test passes JSON arguments and checks either the
 * returned value or the exact error text that error_of extracts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "commands/commands.hpp"
#include "runtime/dropped_paths.hpp"
#include "support.hpp"
#include "support/wait.hpp"

using namespace varnu::commands;
using nlohmann::json;

namespace {

using testsupport::error_of;

// One TestServer is shared by the whole suite. SetUp resets it so that scripted answers and
// request logs never carry over from one test to the next.
class Ping : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server = std::make_unique<testsupport::TestServer>(); }
  static void TearDownTestSuite() { server.reset(); }
  void SetUp() override { server->reset(); }
  static std::unique_ptr<testsupport::TestServer> server;
};
std::unique_ptr<testsupport::TestServer> Ping::server;

}  // namespace

TEST_F(Ping, StatusesAndAddresses) {
  struct Case {
    std::string suffix;
    json answer;  // null: the server's default 200
    bool ok;
    int status;
    std::string path;
  };
  // Trailing slashes are collapsed before "/health" is added, so "///" still reaches "/health" and
  // "/api//" reaches "/api/health". Statuses 204 and 299 count as ok while 404 and 503 do not, so
  // `ok` tracks a 2xx status.
  const Case cases[] = {
      {"", nullptr, true, 200, "/health"},
      {"///", nullptr, true, 200, "/health"},
      {"/", {{"status", 503}, {"body", "down"}}, false, 503, "/health"},
      {"", {{"status", 404}, {"body", ""}}, false, 404, "/health"},
      {"", {{"status", 204}, {"body", ""}}, true, 204, "/health"},
      {"/api//", {{"status", 299}, {"body", "{}"}}, true, 299, "/api/health"},
  };
  for (const auto& c : cases) {
    server->reset();
    // Each case scripts at most one answer; a null answer keeps the server's default.
    if (!c.answer.is_null()) server->script(json::array({c.answer}));
    auto out = ping_backend(json{{"url", server->base() + c.suffix}});
    ASSERT_TRUE(out.ok()) << c.suffix << " " << error_of(out);
    const auto& v = out.value();
    // Keys in the record's order; latency a whole number.
    ASSERT_EQ(v.size(), 3u);
    // Order is checked by iterating, so the result must keep insertion order; key-sorted order
    // would put latency_ms first.
    auto it = v.begin();
    EXPECT_EQ(it.key(), "ok");
    EXPECT_EQ((++it).key(), "latency_ms");
    EXPECT_EQ((++it).key(), "status");
    EXPECT_EQ(v.at("ok"), c.ok);
    EXPECT_EQ(v.at("status"), c.status);
    EXPECT_TRUE(v.at("latency_ms").is_number_unsigned());
    auto log = server->log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].url, c.path);
    // The probe must send none of these headers, so the request carries no credentials or cookies.
    for (const char* h : {"authorization", "x-csrf-token", "cookie", "accept", "user-agent"}) {
      EXPECT_TRUE(log[0].header(h).empty()) << h;
    }
  }
}

TEST_F(Ping, RedirectsAreFollowedAndTheLastAnswerCounts) {
  const std::string target = server->base() + "/final";
  std::string encoded;
  // Percent-encodes ':' and '/' so the whole target fits in one path segment after "/redirect/".
  // For example, ':' (0x3A) becomes "%3A" through the "%%%02X" format.
  for (char c : target) {
    if (c == ':' || c == '/') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
      encoded += buf;
    } else {
      encoded += c;
    }
  }
  // The reported 503 shows that the status comes from the answer after the redirect.
  server->script(json::array({{{"status", 503}, {"body", ""}}}));
  auto out = ping_backend(json{{"url", server->base() + "/redirect/" + encoded}});
  ASSERT_TRUE(out.ok()) << error_of(out);
  EXPECT_EQ(out.value().at("status"), 503);
  auto log = server->log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].url, "/final/health");

  // A redirect to another scheme is not followed.
  server->reset();
  // The redirect names an ftp address, and the probe must fail rather than fetch it.
  auto ftp = ping_backend(json{{"url", server->base() + "/redirect/ftp%3A%2F%2F127.0.0.1%2Fx"}});
  EXPECT_FALSE(ftp.ok()) << error_of(ftp);
}

TEST_F(Ping, TransportFailuresAreTheClientsDescription) {
  struct Case {
    std::string url;
    std::string prefix;
  };
  const Case cases[] = {
      {"", "invalid URL: the address must begin with http:// or https://"},
      {"127.0.0.1:" + std::to_string(server->port()), "invalid URL: the address must begin with http:// or https://"},
      {"ftp://127.0.0.1/", "invalid URL: the address must begin with http:// or https://"},
      {" " + server->base(), "invalid URL: the address must begin with http:// or https://"},
      {"http://127.0.0.1:" + std::to_string(testsupport::closed_port()), "Couldn't connect to server"},
  };
  for (const auto& c : cases) {
    auto out = ping_backend(json{{"url", c.url}});
    EXPECT_EQ(error_of(out).rfind(c.prefix, 0), 0u) << c.url << " -> " << error_of(out);
  }
  // None of the refused addresses reached the test server.
  EXPECT_TRUE(server->log().empty());
}

TEST_F(Ping, ServerThatNeverAnswersIsBounded) {
  testsupport::SilentListener silent;
  const std::string url = "http://127.0.0.1:" + std::to_string(silent.port());
  // A 1.5-second total limit ends the wait on a listener that accepts but never replies.
  PingLimits quick;
  quick.total = std::chrono::milliseconds(1500);
  EXPECT_EQ(error_of(ping_backend(json{{"url", url}}, quick)).rfind("Timeout was reached", 0), 0u);
  // The default limits end the probe too (well inside the page's 15-second probe interval).
  EXPECT_EQ(error_of(ping_backend(json{{"url", url}})).rfind("Timeout was reached", 0), 0u);
}

// Two threads probe one server at once with two scripted answers. Seeing both 200 and 503, in
// either order, shows each call got its own reply; the multiset ignores which thread got which.
TEST_F(Ping, ConcurrentProbesEachGetTheirOwnAnswer) {
  server->script(json::array({{{"status", 200}, {"body", "{}"}}, {{"status", 503}, {"body", "{}"}}}));
  // Both outcomes start as errors, so a thread that never assigns its outcome fails the ok
  // assertions below.
  Outcome a = std::string("not run"), b = std::string("not run");
  std::thread t1([&] { a = ping_backend(json{{"url", server->base()}}); });
  std::thread t2([&] { b = ping_backend(json{{"url", server->base()}}); });
  t1.join();
  t2.join();
  ASSERT_TRUE(a.ok()) << error_of(a);
  ASSERT_TRUE(b.ok()) << error_of(b);
  std::multiset<int> statuses{a.value().at("status").get<int>(), b.value().at("status").get<int>()};
  EXPECT_EQ(statuses, (std::multiset<int>{200, 503}));
  EXPECT_EQ(server->log().size(), 2u);
}

class ReadDroppedFile : public ::testing::Test {
 protected:
  // The temporary folder is created once and shared by every test in the suite.
  static void SetUpTestSuite() { dir = testsupport::temp_dir(); }
  static std::string dir;
};
std::string ReadDroppedFile::dir;

TEST_F(ReadDroppedFile, LimitsAndFailures) {
  const std::string ascii = dir + "/ascii.txt";
  testsupport::write_file(ascii, std::string(100'000, 'a'));
  const std::string accent = dir + "/accent.txt";
  testsupport::write_file(accent, "ab\xc3\xa9z");  // "é" occupies bytes 2 and 3
  const std::string bad = dir + "/bad.txt";
  testsupport::write_file(bad, "a\xff");
  const std::string big = dir + "/big.txt";
  testsupport::write_file(big, std::string(3 * 1024 * 1024, 'b'));
  const std::string missing = dir + "/missing.txt";

  struct Case {
    json args;
    std::size_t length;  // of the text, when expected
    std::string error;
  };
  // A missing or null maxBytes caps the read at 65,536 bytes, and 0 reads nothing. A cap larger
  // than the file returns the whole file. The u64 maximum is held to 2,097,152 bytes on a 3 MiB
  // file. Cutting the accent file at 4 bytes keeps both bytes of "é", but cutting at 3 splits it
  // and is an error, not a shorter text. A missing file fails even with maxBytes 0, so the open
  // happens before the cap is applied.
  const Case cases[] = {
      {{{"path", ascii}}, 65'536, ""},
      {{{"path", ascii}, {"maxBytes", nullptr}}, 65'536, ""},
      {{{"path", ascii}, {"maxBytes", 0}}, 0, ""},
      {{{"path", ascii}, {"maxBytes", 10}}, 10, ""},
      {{{"path", ascii}, {"maxBytes", 200'000}}, 100'000, ""},
      {{{"path", big}, {"maxBytes", 18446744073709551615ull}}, 2'097'152, ""},
      {{{"path", accent}, {"maxBytes", 4}}, 4, ""},
      {{{"path", accent}, {"maxBytes", 3}}, 0, "utf8: incomplete utf-8 byte sequence from index 2"},
      {{{"path", bad}}, 0, "utf8: invalid utf-8 sequence of 1 bytes from index 1"},
      {{{"path", missing}}, 0, "open: No such file or directory (os error 2)"},
      {{{"path", missing}, {"maxBytes", 0}}, 0, "open: No such file or directory (os error 2)"},
      {{{"path", dir}}, 0, "read: Is a directory (os error 21)"},
      {{{"path", ascii}, {"maxBytes", -1}},
       0,
       "invalid args `maxBytes` for command `read_dropped_file`: invalid value: integer `-1`, expected u64"},
      {{{"maxBytes", 1}},
       0,
       "invalid args `path` for command `read_dropped_file`: command read_dropped_file missing required key path"},
  };
  for (const auto& c : cases) {
    auto out = read_dropped_file(c.args);
    // Error cases compare only the exact message.
    if (!c.error.empty()) {
      EXPECT_EQ(error_of(out), c.error) << c.args.dump();
      continue;
    }
    ASSERT_TRUE(out.ok()) << c.args.dump() << " " << error_of(out);
    const auto& v = out.value();
    ASSERT_TRUE(v.is_string());
    EXPECT_EQ(v.get<std::string>().size(), c.length) << c.args.dump();
  }
  // Without maxBytes, the multi-byte text comes back whole and byte for byte.
  EXPECT_EQ(read_dropped_file(json{{"path", accent}}).value().get<std::string>(), "ab\xc3\xa9z");
}

TEST_F(ReadDroppedFile, SpecialPathsNeitherHangNorMisread) {
  // A NUL inside the path must not open the file named by its first part.
  testsupport::write_file(dir + "/cut", "wrong file");
  EXPECT_EQ(error_of(read_dropped_file(json{{"path", dir + "/cut" + std::string(1, '\0') + "tail"}})),
            "open: file name contained an unexpected NUL byte");
  // A pipe without a writer reads as empty instead of blocking the pool thread.
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto out = read_dropped_file(json{{"path", fifo}});
  ASSERT_TRUE(out.ok()) << error_of(out);
  EXPECT_EQ(out.value(), "");
}

TEST_F(ReadDroppedFile, ANameThatIsNoUtf8IsReadThroughItsFileUriNotItsReplacementTwin) {
  testsupport::write_file(dir + "/\xE9.txt", "latin-1 named");
  testsupport::write_file(dir + "/\xEF\xBF\xBD.txt", "the twin");
  const std::string page_form = rt::page_path(dir + "/\xE9.txt");
  ASSERT_EQ(page_form.rfind("file:///", 0), 0u) << page_form;
  EXPECT_EQ(read_dropped_file(json{{"path", page_form}}).value(), "latin-1 named");
  EXPECT_EQ(read_dropped_file(json{{"path", dir + "/\xEF\xBF\xBD.txt"}}).value(), "the twin");
  // A file URI naming a host other than this machine is refused.
  EXPECT_EQ(error_of(read_dropped_file(json{{"path", "file://elsewhere.invalid/x"}})),
            "open: the address names no file of this machine");
}

TEST_F(ReadDroppedFile, RelativePathsStartAtTheWorkingDirectory) {
  testsupport::write_file(dir + "/rel.txt", "relative");
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  // The old directory is restored before the result is asserted, so a failed read cannot leave the
  // process in the temporary folder.
  ASSERT_EQ(chdir(dir.c_str()), 0);
  auto out = read_dropped_file(json{{"path", "rel.txt"}});
  ASSERT_EQ(chdir(old), 0);
  ASSERT_TRUE(out.ok()) << error_of(out);
  EXPECT_EQ(out.value(), "relative");
}

// open_url hands addresses to the desktop's default handler; here that is the recorder, installed as the only
// handler of the opener's schemes in private XDG folders.
class OpenUrl : public ::testing::Test {
 protected:
  // Installs the recorder into private data and config folders and points XDG at them. The system
  // folders are set to an empty directory so no other handler can be found. VARNU_OPEN_LOG tells
  // the recorder where to write. These variables are process-wide and stay set for the rest of the
  // run.
  static void SetUpTestSuite() {
    root = testsupport::temp_dir();
    const std::string data = root + "/data", config = root + "/config", empty = root + "/system";
    mkdir(empty.c_str(), 0700);
    const std::string cmd = std::string(VARNU_OPEN_RECORDER_DIR) + "/install '" + data + "' '" + config + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_DIRS", empty.c_str(), 1);  // no real browser can be picked
    setenv("XDG_CONFIG_DIRS", empty.c_str(), 1);
    log_path = root + "/opened.log";
    setenv("VARNU_OPEN_LOG", log_path.c_str(), 1);
  }
  // Removing the log before each test means opened counts only this test's lines.
  void SetUp() override { unlink(log_path.c_str()); }

  // Polls for up to 5 seconds until the log holds at least `lines_wanted` newlines, since the
  // handler may write after open_url has returned. On timeout it returns an empty string, so the
  // comparison fails visibly.
  static std::string opened(std::size_t lines_wanted) {
    std::string text;
    const bool arrived = testsupport::wait_until(
        [&] {
          std::ifstream f(log_path);
          std::stringstream ss;
          ss << f.rdbuf();
          text = ss.str();
          return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines_wanted;
        },
        std::chrono::seconds(5));
    return arrived ? text : std::string();
  }
  static std::string root, log_path;
};
std::string OpenUrl::root, OpenUrl::log_path;

TEST_F(OpenUrl, AcceptedAddressesReachTheHandlerUnchanged) {
  // The query with '&' checks that the address reaches the handler unchanged.
  const std::vector<std::string> accepted{"http://127.0.0.1:9/a?b=c&d=e", "https://127.0.0.1/x",
                                          "mailto:team@example.org", "tel:12345"};
  std::string expected;
  for (const auto& url : accepted) {
    auto out = open_url(json{{"url", url}});
    ASSERT_TRUE(out.ok()) << url << " " << error_of(out);
    EXPECT_TRUE(out.value().is_null());
    expected += url + "\n";
    // One at a time, so the log's order is the calls' order.
    EXPECT_EQ(opened(std::count(expected.begin(), expected.end(), '\n')), expected);
  }
}

TEST_F(OpenUrl, RefusedAddressesOpenNothing) {
  // The scheme check is case-sensitive, so "HTTPS" is refused. A bare host, an absolute path,
  // javascript: and the empty string are refused as well.
  for (const std::string url : {"file:///etc/passwd", "HTTPS://127.0.0.1/", "https://a", "ftp://127.0.0.1/",
                                "127.0.0.1", "/home/user/x.html", "javascript:alert(1)", ""}) {
    EXPECT_EQ(error_of(open_url(json{{"url", url}})), kOpenRefused) << url;
  }
  // An embedded NUL is refused too.
  EXPECT_EQ(error_of(open_url(json{{"url", "https://127.0.0.1/" + std::string(1, '\0') + "x"}})), kOpenRefused);
  // A non-string url gives the argument error, not kOpenRefused.
  EXPECT_EQ(error_of(open_url(json{{"url", 5}})),
            "invalid args `url` for command `open_url`: invalid type: integer `5`, expected a string");
  // An accepted address afterwards is the only thing the handler ever saw.
  ASSERT_TRUE(open_url(json{{"url", "https://127.0.0.1/ok"}}).ok());
  // Exactly one line proves that none of the refused addresses reached the handler.
  EXPECT_EQ(opened(1), "https://127.0.0.1/ok\n");
}
