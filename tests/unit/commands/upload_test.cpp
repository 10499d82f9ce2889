/*
 * Checks the `upload_drop` command end to end against the node test server. Each test writes files
 * into one temporary directory shared by the suite, builds the command's JSON with `args`, and
 * calls `upload_drop`. It then compares the returned JSON and the server's recorded requests
 * (method, path, headers and the exact multipart body) with what is expected. Scripted answers let
 * the server return chosen statuses, bodies and redirects. The last two tests call
 * `rt::http::Client::post_form` directly, each with its own server, to check read failures of the
 * body source and the cap on response size.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "commands/commands.hpp"
#include "runtime/dropped_paths.hpp"
#include "runtime/http.hpp"
#include "support.hpp"

using namespace varnu::commands;
using nlohmann::json;
using testsupport::Recorded;

namespace {

// One server and one directory serve the whole suite. `SetUp` resets the server before every test,
// so each test's log holds only its own requests. Tests that loop over cases reset again inside
// the loop. Files created with the same name in different tests overwrite each other in the shared
// directory.
class Upload : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = new testsupport::TestServer();  // NOLINT: suite-lifetime fixture owned by gtest's hooks
    dir = testsupport::temp_dir();
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override { server->reset(); }

  static std::string file(const std::string& name, const std::string& bytes) {
    const std::string path = dir + "/" + name;
    testsupport::write_file(path, bytes);
    return path;
  }
  // Builds `{"args": {...}}` with the given paths, the shared server as backend, and "p1" as
  // projectId. Each key in `extra` overwrites or adds to these. A JSON null is stored as null, not
  // removed; for example, `{"projectId": nullptr}` sends `"projectId": null`.
  static json args(json paths, json extra = json::object()) {
    json a = {{"paths", std::move(paths)}, {"backendUrl", server->base()}, {"projectId", "p1"}};
    for (auto& [k, v] : extra.items()) a[k] = v;
    return json{{"args", a}};
  }

  static testsupport::TestServer* server;
  static std::string dir;
};
testsupport::TestServer* Upload::server = nullptr;
std::string Upload::dir;

// Returns "" unless there is exactly one Content-Type header that starts with the multipart
// prefix. Tests either assert on a non-empty result or let the body comparison fail.
std::string boundary_of(const Recorded& r) {
  const auto ct = r.header("content-type");
  if (ct.size() != 1) return {};
  const std::string prefix = "multipart/form-data; boundary=";
  if (ct[0].rfind(prefix, 0) != 0) return {};
  return ct[0].substr(prefix.size());
}

// Builds the exact form the upload must send: the file part, then projectId, a fixed role of
// INPUT, an optional sessionId part, and the closing delimiter, each line ending in CRLF.
// `filename_param` is the name as escaped on the wire. A `nullopt` session leaves its part out,
// while an empty string still sends the part with an empty value.
std::string expected_body(const std::string& b, const std::string& filename_param, const std::string& mime,
                          const std::string& bytes, const std::string& project,
                          const std::optional<std::string>& session) {
  std::string s = "--" + b + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + filename_param +
                  "\"\r\nContent-Type: " + mime + "\r\n\r\n" + bytes + "\r\n";
  s += "--" + b + "\r\nContent-Disposition: form-data; name=\"projectId\"\r\n\r\n" + project + "\r\n";
  s += "--" + b + "\r\nContent-Disposition: form-data; name=\"role\"\r\n\r\nINPUT\r\n";
  if (session) s += "--" + b + "\r\nContent-Disposition: form-data; name=\"sessionId\"\r\n\r\n" + *session + "\r\n";
  s += "--" + b + "--\r\n";
  return s;
}

using testsupport::error_of;

// Turns an error into a JSON string so that comparing dumps prints the error text instead of
// failing without context.
ordered_json value_of(const Outcome& o) { return o ? o.value() : ordered_json("<error " + o.error() + ">"); }

}  // namespace

// 12 is the byte count of "hello\r\nworld" (5 + 2 + 5). With nothing scripted, the server's answer
// gives the server_id "a1".
TEST_F(Upload, OneFileOnTheWire) {
  const std::string path = file("notes.txt", "hello\r\nworld");
  auto out = upload_drop(args({path}, {{"sessionId", "s1"}, {"authToken", "tok"}, {"csrfToken", "csrf"}}));
  EXPECT_EQ(
      value_of(out).dump(),
      ordered_json::array(
          {ordered_json::parse(
              R"({"kind":"file","name":"notes.txt","mime":"text/plain","size":12,"server_id":"a1","local_path":")" +
              path + "\"}")})
          .dump());
  auto log = server->log();
  ASSERT_EQ(log.size(), 1u);
  const Recorded& r = log[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.url, "/workspace/artifacts/upload");
  const std::string b = boundary_of(r);
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(r.body, expected_body(b, "notes.txt", "text/plain", "hello\r\nworld", "p1", "s1"));
  EXPECT_EQ(r.header("authorization"), std::vector<std::string>{"Bearer tok"});
  EXPECT_EQ(r.header("x-csrf-token"), std::vector<std::string>{"csrf"});
  // A Content-Length equal to the body, together with the missing transfer-encoding checked below,
  // shows the form went out with a known length rather than chunked.
  EXPECT_EQ(r.header("content-length"), std::vector<std::string>{std::to_string(r.body.size())});
  // Nothing of our own beyond the listed headers.
  for (const char* h : {"accept", "expect", "cookie", "user-agent", "transfer-encoding"})
    EXPECT_TRUE(r.header(h).empty()) << h;
}

// A projectId that is empty, blank or null is rejected even when there are no paths. A valid
// project with no paths returns `[]`. In every case, nothing reaches the server.
TEST_F(Upload, ProjectCheckAndEmptyPaths) {
  struct Case {
    json extra;
    json paths;
    std::string expected;  // "[]" for the empty array
  };
  const std::string path = file("p.txt", "x");
  const Case cases[] = {
      {json::object(), json::array(), "[]"},
      {{{"projectId", "   "}}, json::array(), "projectId required for artifact upload"},
      {{{"projectId", "\t\n"}}, json::array({path}), "projectId required for artifact upload"},
      {{{"projectId", nullptr}}, json::array({path}), "projectId required for artifact upload"},
      {{{"projectId", ""}}, json::array(), "projectId required for artifact upload"},
  };
  for (const auto& c : cases) {
    auto out = upload_drop(args(c.paths, c.extra));
    if (c.expected == "[]") {
      EXPECT_EQ(value_of(out).dump(), "[]");
    } else {
      EXPECT_EQ(error_of(out), c.expected) << c.extra.dump();
    }
  }
  // projectId absent altogether.
  json a = args(json::array());
  a["args"].erase("projectId");
  EXPECT_EQ(error_of(upload_drop(a)), "projectId required for artifact upload");
  EXPECT_TRUE(server->log().empty());
}

// Blank-only projectIds are rejected, but a projectId that has content is sent exactly as given,
// spaces included.
TEST_F(Upload, ProjectIdSentUntrimmed) {
  const std::string path = file("q.txt", "q");
  ASSERT_TRUE(upload_drop(args({path}, {{"projectId", " p 2 "}})).ok());
  auto log = server->log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].body, expected_body(boundary_of(log[0]), "q.txt", "text/plain", "q", " p 2 ", std::nullopt));
}

// An empty, blank or null token leaves its header out. A null sessionId drops the form part, but
// "" and " " are still sent as session parts.
TEST_F(Upload, TokenAndSessionRules) {
  struct Case {
    json extra;
    std::vector<std::string> authorization;
    std::vector<std::string> csrf;
    std::optional<std::string> session_part;
  };
  const std::string path = file("t.bin", "bytes");
  const Case cases[] = {
      {{{"authToken", ""}, {"csrfToken", ""}}, {}, {}, std::nullopt},
      {{{"authToken", "  "}, {"csrfToken", "\t"}}, {}, {}, std::nullopt},
      {{{"authToken", nullptr}, {"csrfToken", nullptr}, {"sessionId", nullptr}}, {}, {}, std::nullopt},
      // The server's parser drops the blanks around a header value; the blank after "Bearer " shows the token
      // went out untrimmed.
      {{{"authToken", " t "}, {"csrfToken", " c "}}, {"Bearer  t"}, {"c"}, std::nullopt},
      {{{"sessionId", ""}}, {}, {}, ""},
      {{{"sessionId", " "}}, {}, {}, " "},
  };
  for (const auto& c : cases) {
    server->reset();
    auto out = upload_drop(args({path}, c.extra));
    ASSERT_TRUE(out.ok()) << c.extra.dump() << " " << error_of(out);
    auto log = server->log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].header("authorization"), c.authorization) << c.extra.dump();
    EXPECT_EQ(log[0].header("x-csrf-token"), c.csrf) << c.extra.dump();
    EXPECT_EQ(log[0].body,
              expected_body(boundary_of(log[0]), "t.bin", "application/octet-stream", "bytes", "p1", c.session_part))
        << c.extra.dump();
  }
}

// Trailing slashes on the backend address collapse to one separator, and a path in the base
// address ("/api/") is kept in front of the upload path.
TEST_F(Upload, AddressRules) {
  const std::string path = file("u.txt", "u");
  for (const std::string suffix : {"", "/", "///"}) {
    server->reset();
    json a = args({path});
    a["args"]["backendUrl"] = server->base() + suffix;
    ASSERT_TRUE(upload_drop(a).ok()) << suffix;
    auto log = server->log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].url, "/workspace/artifacts/upload") << suffix;
  }
  server->reset();
  json base_path = args({path});
  base_path["args"]["backendUrl"] = server->base() + "/api/";
  ASSERT_TRUE(upload_drop(base_path).ok());
  EXPECT_EQ(server->log().at(0).url, "/api/workspace/artifacts/upload");

  json no_scheme = args({path});
  no_scheme["args"]["backendUrl"] = "127.0.0.1:" + std::to_string(server->port());
  // Only the start of the message is fixed, because the rest of the text comes from the transport
  // layer.
  EXPECT_EQ(error_of(upload_drop(no_scheme)).rfind("upload failed: invalid URL", 0), 0u);
  json refused = args({path});
  refused["args"]["backendUrl"] = "http://127.0.0.1:" + std::to_string(testsupport::closed_port());
  // The streamed message runs `upload_drop` again only if the expectation fails, because gtest
  // evaluates streamed text only on failure.
  EXPECT_EQ(error_of(upload_drop(refused)).rfind("upload failed: Couldn't connect to server", 0), 0u)
      << error_of(upload_drop(refused));
}

// A CR or LF in either token makes the command fail before any request is made. The error names
// the header but never includes the token's value.
TEST_F(Upload, HeaderTokenWithLineBreakFailsWithoutSending) {
  const std::string path = file("h.txt", "h");
  auto out = upload_drop(args({path}, {{"authToken", "secret\r\nX-Evil: 1"}}));
  EXPECT_EQ(error_of(out), "upload failed: invalid header value for Authorization");
  EXPECT_EQ(error_of(out).find("secret"), std::string::npos);
  auto csrf = upload_drop(args({path}, {{"csrfToken", "c\nd"}}));
  EXPECT_EQ(error_of(csrf), "upload failed: invalid header value for X-CSRF-Token");
  EXPECT_TRUE(server->log().empty());
}

// Checks how `server_id` is chosen: `data.id` first, then `fileId`, then `id`. A null `data.id`
// falls through to the next one, an empty `id` is kept as "", and when none is present the result
// is null. The response body is decoded before the status is judged, so an undecodable 502 page
// gives a decode error, while a JSON 413 gives "upload failed: 413". `"success": false` fails even
// with status 200.
TEST_F(Upload, AnswersAndStatuses) {
  struct Case {
    int status;
    std::string body;
    std::string content_type;
    std::string server_id;  // JSON of the expected server_id, or "" when an error is expected
    std::string error_prefix;
  };
  const Case cases[] = {
      {201, R"({"data":{"id":"a1"},"fileId":"f1","id":"i1"})", "", R"("a1")", ""},
      {201, R"({"data":null,"fileId":"f1"})", "", R"("f1")", ""},
      {201, R"({"data":{"id":null},"fileId":"f1","id":"i1"})", "", R"("f1")", ""},
      {200, R"({"id":"i1"})", "", R"("i1")", ""},
      {200, R"({"id":""})", "", R"("")", ""},
      {201, R"({})", "", "null", ""},
      {200, R"({"success":true,"id":"i1"})", "", R"("i1")", ""},
      {200, R"({"success":false,"id":"i1"})", "", "", "upload failed: 200"},
      {502, "<html><body>Bad gateway</body></html>", "text/html", "", "error decoding response body: "},
      {413, R"({"error":"x"})", "", "", "upload failed: 413"},
      {404, R"({})", "", "", "upload failed: 404"},
      {200, "", "", "", "error decoding response body: "},
      {200, R"({"id":7})", "", "", "error decoding response body: invalid type: integer `7`, expected a string"},
      {201, R"({"id":"a","id":"b"})", "", "", "error decoding response body: duplicate field `id`"},
  };
  const std::string path = file("ans.txt", "a");
  for (const auto& c : cases) {
    server->reset();
    json answer = {{"status", c.status}, {"body", c.body}};
    if (!c.content_type.empty()) answer["contentType"] = c.content_type;
    server->script(json::array({answer}));
    auto out = upload_drop(args({path}));
    if (c.error_prefix.empty()) {
      ASSERT_TRUE(out.ok()) << c.body << " " << error_of(out);
      EXPECT_EQ(value_of(out).at(0).at("server_id").dump(), c.server_id) << c.body;
    } else {
      EXPECT_EQ(error_of(out).rfind(c.error_prefix, 0), 0u) << c.status << " " << c.body << " -> " << error_of(out);
      // Decode failures are reported as such and are never worded as an upload failure.
      if (c.error_prefix == "error decoding response body: ") {
        EXPECT_EQ(error_of(out).find("upload failed"), std::string::npos);
      }
    }
  }
}

// A 301, 302 or 303 is never followed: the command reports the status, and the log holds only the
// original POST. A 307 or 308 is followed only when the target has the same origin; it repeats the
// POST with the same body and CSRF header. `other` runs on a different port, so it counts as
// another origin, and its log must stay empty in every case.
TEST_F(Upload, RedirectsNeverLeaveTheOriginNorTurnTheFormIntoAGet) {
  testsupport::TestServer other;  // another origin: the same host on another port
  const std::string path = file("moved.txt", "moved body");
  struct Case {
    int status;
    bool same_origin;
    std::string error;  // "" when the form reaches the new address and succeeds
  };
  const Case cases[] = {
      {301, true, "upload failed: 301"},
      {302, true, "upload failed: 302"},
      {303, true, "upload failed: 303"},
      {307, true, ""},
      {308, true, ""},
      {301, false, "upload failed: 301"},
      {302, false, "upload failed: 302"},
      {303, false, "upload failed: 303"},
      {307, false, "upload failed: 307"},
      {308, false, "upload failed: 308"},
  };
  for (const auto& c : cases) {
    server->reset();
    other.reset();
    const std::string target = (c.same_origin ? server->base() : other.base()) + "/moved/upload";
    server->script(json::array({{{"status", c.status}, {"body", ""}, {"location", target}}}));
    auto out = upload_drop(args({path}, {{"authToken", "tok"}, {"csrfToken", "csrf"}}));
    const std::string label = std::to_string(c.status) + (c.same_origin ? " same origin" : " other origin");
    EXPECT_TRUE(other.log().empty()) << label << ": nothing goes to another origin";
    auto log = server->log();
    if (!c.error.empty()) {
      EXPECT_EQ(error_of(out), c.error) << label;
      ASSERT_EQ(log.size(), 1u) << label << ": the redirect is not followed";
      EXPECT_EQ(log[0].method, "POST") << label;
      continue;
    }
    ASSERT_TRUE(out.ok()) << label << " " << error_of(out);
    EXPECT_EQ(value_of(out).at(0).at("server_id"), "a1") << label;
    ASSERT_EQ(log.size(), 2u) << label;
    EXPECT_EQ(log[1].method, "POST") << label;
    EXPECT_EQ(log[1].url, "/moved/upload") << label;
    EXPECT_EQ(log[1].body,
              expected_body(boundary_of(log[1]), "moved.txt", "text/plain", "moved body", "p1", std::nullopt))
        << label << ": the same form, whole";
    EXPECT_EQ(log[1].header("x-csrf-token"), std::vector<std::string>{"csrf"}) << label;
  }
}

// In the `filename` parameter, a quote or backslash is escaped with a backslash, and a line break
// is percent-encoded as `%0A`. The returned `name` stays the file's own name. The MIME type
// follows the extension without regard to case ("PHOTO.JPG" gives image/jpeg). A name without an
// extension gives application/octet-stream.
TEST_F(Upload, FileNamesAndTypesOnTheWire) {
  struct Case {
    std::string name;
    std::string filename_param;
    std::string mime;
  };
  const Case cases[] = {
      {"say \"hi\".txt", "say \\\"hi\\\".txt", "text/plain"},
      {"back\\slash.png", "back\\\\slash.png", "image/png"},
      {"PHOTO.JPG", "PHOTO.JPG", "image/jpeg"},
      {"Makefile", "Makefile", "application/octet-stream"},
      {"line\nbreak.txt", "line%0Abreak.txt", "text/plain"},
      {"caf\xc3\xa9.md", "caf\xc3\xa9.md", "text/markdown"},
  };
  for (const auto& c : cases) {
    server->reset();
    const std::string path = file(c.name, "data");
    auto out = upload_drop(args({path}));
    ASSERT_TRUE(out.ok()) << c.name << " " << error_of(out);
    EXPECT_EQ(value_of(out).at(0).at("name"), c.name);
    EXPECT_EQ(value_of(out).at(0).at("mime"), c.mime);
    auto log = server->log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].body, expected_body(boundary_of(log[0]), c.filename_param, c.mime, "data", "p1", std::nullopt))
        << c.name;
  }
}

// The file's name is not valid UTF-8. A second file is named with the display form of that name,
// so opening the wrong file would show up in the size: the dropped file holds 16 bytes ("the
// dropped file"), while the twin holds only 8 ("its twin").
TEST_F(Upload, ANameThatIsNoUtf8UploadsThatFileNotItsReplacementTwin) {
  const std::string latin1 = file("\xE9t\xE9.txt", "the dropped file");
  file("\xEF\xBF\xBDt\xEF\xBF\xBD.txt", "its twin");
  const std::string page_form = rt::page_path(latin1);  // what the drop event carries
  auto out = value_of(upload_drop(args({page_form})));
  ASSERT_EQ(out.size(), 1u) << out.dump();
  EXPECT_EQ(out[0].at("name"), "\xEF\xBF\xBDt\xEF\xBF\xBD.txt") << "shown with the replacement character";
  EXPECT_EQ(out[0].at("mime"), "text/plain");
  EXPECT_EQ(out[0].at("size"), 16);
  EXPECT_EQ(out[0].at("local_path"), page_form) << "the path as the page gave it";
  auto log = server->log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].body, expected_body(boundary_of(log[0]), "\xEF\xBF\xBDt\xEF\xBF\xBD.txt", "text/plain",
                                       "the dropped file", "p1", std::nullopt));
  server->reset();
  EXPECT_EQ(error_of(upload_drop(args({"file://elsewhere.invalid/x.txt"}))),
            "read failed: file://elsewhere.invalid/x.txt: the address names no file of this machine");
  EXPECT_TRUE(server->log().empty());
}

// Paths are handled one at a time in order, and the first failure stops the command. Here
// `one.txt` is already uploaded when the missing second path fails, so `three.txt` is never sent.
// A 500 on the first file likewise stops the second.
TEST_F(Upload, FirstFailureEndsTheCommand) {
  const std::string first = file("one.txt", "1");
  const std::string missing = dir + "/missing.txt";
  const std::string third = file("three.txt", "3");
  auto out = upload_drop(args({first, missing, third}));
  EXPECT_EQ(error_of(out), "read failed: " + missing + ": No such file or directory (os error 2)");
  auto log = server->log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].body.find("filename=\"one.txt\""), std::string::npos);

  server->reset();
  server->script(json::array({{{"status", 500}, {"body", "{}"}}}));
  EXPECT_EQ(error_of(upload_drop(args({first, third}))), "upload failed: 500");
  EXPECT_EQ(server->log().size(), 1u);
}

// Scripted answers are used in request order, one per file, so the first file gets `data.id` "x"
// and the second gets `fileId` "y".
TEST_F(Upload, SeveralFilesInOrder) {
  const std::string a = file("a.png", "A");
  const std::string b = file("b.pdf", "BB");
  server->script(json::array(
      {{{"status", 201}, {"body", R"({"data":{"id":"x"}})"}}, {{"status", 201}, {"body", R"({"fileId":"y"})"}}}));
  auto out = value_of(upload_drop(args({a, b})));
  ASSERT_EQ(out.size(), 2u) << out.dump();
  EXPECT_EQ(
      out[0].dump(),
      ordered_json::parse(
          R"({"kind":"file","name":"a.png","mime":"image/png","size":1,"server_id":"x","local_path":")" + a + "\"}")
          .dump());
  EXPECT_EQ(out[1].at("server_id"), "y");
  EXPECT_EQ(out[1].at("size"), 2);
  EXPECT_EQ(server->log().size(), 2u);
}

// A directory fails with the OS error text.
TEST_F(Upload, SpecialFiles) {
  EXPECT_EQ(error_of(upload_drop(args({dir}))), "read failed: " + dir + ": Is a directory (os error 21)");
  // An endless device is read whole only up to the limit for files without a length.
  UploadLimits small;
  small.max_unsized_file = 4096;
  EXPECT_EQ(error_of(upload_drop(args({"/dev/zero"}), small)),
            "read failed: /dev/zero: not a regular file and larger than 4096 bytes");
  // A pipe without a writer must not hang the command: it reads as empty.
  const std::string fifo = dir + "/pipe";
  // A FIFO with no writer has no known length. It is uploaded as 0 bytes, and the request still
  // goes out.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto out = upload_drop(args({fifo}));
  ASSERT_TRUE(out.ok()) << error_of(out);
  EXPECT_EQ(value_of(out).at(0).at("size"), 0);
  EXPECT_EQ(server->log().size(), 1u);
  // A NUL inside a path must not upload the file named by its first part.
  server->reset();
  const std::string cut = file("cut", "wrong file");
  // The path sent is the file's name, a NUL and "tail". It must be rejected whole, not cut at the
  // NUL, and the error echoes the full path.
  const std::string with_nul = cut + std::string(1, '\0') + "tail";
  EXPECT_EQ(error_of(upload_drop(args({with_nul}))),
            "read failed: " + with_nul + ": file name contained an unexpected NUL byte");
  EXPECT_TRUE(server->log().empty());
}

// 3 MiB plus 17 bytes of pseudo-random data, seeded with 7 so every run sends the same bytes. A
// body that matches exactly shows the stream was neither cut nor altered.
TEST_F(Upload, LargeFileStreamsExactBytes) {
  std::string bytes(3 * 1024 * 1024 + 17, '\0');
  std::mt19937 rng(7);
  for (char& c : bytes) c = static_cast<char>(rng());
  const std::string path = file("big.bin", bytes);
  auto out = upload_drop(args({path}));
  ASSERT_TRUE(out.ok()) << error_of(out);
  EXPECT_EQ(value_of(out).at(0).at("size"), bytes.size());
  auto log = server->log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].body,
            expected_body(boundary_of(log[0]), "big.bin", "application/octet-stream", bytes, "p1", std::nullopt));
}

// A 2-second inactivity limit keeps the wait short. The listener accepts the connection but never
// answers, so the limit is what ends the upload.
TEST_F(Upload, SilentServerEndsWithAnError) {
  testsupport::SilentListener silent;
  const std::string path = file("s.txt", "s");
  json a = args({path});
  a["args"]["backendUrl"] = "http://127.0.0.1:" + std::to_string(silent.port());
  UploadLimits quick;
  quick.inactivity = std::chrono::seconds(2);
  EXPECT_EQ(error_of(upload_drop(a, quick)).rfind("upload failed: Timeout was reached", 0), 0u)
      << error_of(upload_drop(a, quick));
}

// `read` fills `buf` at `offset` and returns the number of bytes written. It returns 0 at the end
// of the source, or `nullopt` after setting the error text. Here `size` promises 100 bytes but the
// source ends after 10, which `post_form` reports as a `BodyRead` failure with both counts.
TEST(HttpClient, ShortBodySourceIsAReadFailure) {
  testsupport::TestServer server;
  rt::http::Client client;
  rt::http::StreamPart part;
  part.name = "file";
  part.filename = "x";
  part.content_type = "text/plain";
  part.size = 100;
  part.read = [](std::uint64_t offset, char* buf, std::size_t len, std::string&) -> std::optional<std::size_t> {
    if (offset >= 10) return 0;  // the source ends 90 bytes early
    const std::size_t n = std::min<std::size_t>(len, 10 - offset);
    std::memset(buf, 'x', n);
    return n;
  };
  auto sent = client.post_form(server.base() + "/workspace/artifacts/upload", {}, part, {}, rt::http::Limits{});
  ASSERT_FALSE(sent.ok());
  const auto& failure = sent.error();
  EXPECT_EQ(failure.kind, rt::http::Failure::Kind::BodyRead);
  EXPECT_EQ(failure.message, "file ended after 10 of 100 bytes");

  // When the source reports a failure, its error text becomes the failure message unchanged.
  part.read = [](std::uint64_t, char*, std::size_t, std::string& error) -> std::optional<std::size_t> {
    error = "Input/output error (os error 5)";
    return std::nullopt;
  };
  auto failed = client.post_form(server.base() + "/x", {}, part, {}, rt::http::Limits{});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "Input/output error (os error 5)");
}

TEST(HttpClient, OversizedAnswerFailsInsteadOfFillingMemory) {
  testsupport::TestServer server;
  server.script(json::array({{{"status", 200}, {"body", std::string(5000, 'a')}}}));
  rt::http::Client client;
  // Aggregate order: name, filename, content type, a size of 1, and a reader that writes one byte.
  rt::http::StreamPart part{"file", "x", "text/plain", 1,
                            [](std::uint64_t, char* b, std::size_t, std::string&) -> std::optional<std::size_t> {
                              b[0] = 'x';
                              return 1;
                            }};
  // The server sends 5000 bytes against a 1000-byte limit, so `post_form` must fail rather than
  // buffer the whole answer.
  rt::http::Limits limits;
  limits.max_response_body = 1000;
  auto sent = client.post_form(server.base() + "/u", {}, part, {}, limits);
  ASSERT_FALSE(sent.ok());
  EXPECT_EQ(sent.error().message, "response body larger than 1000 bytes");
}
