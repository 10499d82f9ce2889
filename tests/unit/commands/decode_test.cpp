/*
 * Tests that pin the exact texts of the commands' decoders and checks. Upload arguments are
 * accepted as an object or as a six-place array. Argument readers take their texts from the
 * runtime's missing_key and invalid_args, and the upload service's answer is decoded too. Records
 * are written in their declared key order. The remaining tables cover names and MIME types taken
 * from paths, strict UTF-8 reasons, URL and header-value checks, and the fixed screenshot error.
 * Each table drives one function; errors are compared whole, except answer-parse errors, which are
 * compared by prefix.
 */
#include <gtest/gtest.h>

#include "commands/commands.hpp"
#include "commands/mime.hpp"
#include "commands/records.hpp"
#include "runtime/args.hpp"
#include "runtime/http.hpp"

using namespace varnu::commands;
using nlohmann::json;

namespace {

// An empty text stands for success, so a single comparison covers both outcomes. This relies on
// Decoded testing false when it holds an error.
std::string error_of(const Decoded<UploadArgs>& d) { return d ? "" : d.error(); }

// Parse failures carry a "parse: " prefix that no expected reason has. Every case text must
// therefore be valid JSON for its reason to be reached.
Decoded<UploadArgs> upload_args_from_text(const std::string& text) {
  auto parsed = parse_json(text);
  if (!parsed.value) return "parse: " + parsed.error;
  return decode_upload_args(*parsed.value);
}

}  // namespace

TEST(UploadArgsDecoding, Errors) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // Field names match exactly, so "Paths" and "backend_url" count as missing. A repeated known
  // field is an error even when its second value is null. The array form needs exactly six
  // elements, so 2 and 7 both fail on length.
  const Case cases[] = {
      {R"({"backendUrl":"http://x"})", "missing field `paths`"},
      {R"({"paths":[]})", "missing field `backendUrl`"},
      {R"({"paths":[],"backendUrl":"a","paths":[]})", "duplicate field `paths`"},
      {R"({"paths":[],"backendUrl":"a","projectId":"p","projectId":null})", "duplicate field `projectId`"},
      {R"({"paths":"a","backendUrl":"a"})", "invalid type: string \"a\", expected a sequence"},
      {R"({"paths":[1],"backendUrl":"a"})", "invalid type: integer `1`, expected a string"},
      {R"({"paths":[],"backendUrl":null})", "invalid type: null, expected a string"},
      {R"({"paths":[],"backendUrl":"a","sessionId":5})", "invalid type: integer `5`, expected a string"},
      {R"({"paths":[],"backendUrl":"a","authToken":true})", "invalid type: boolean `true`, expected a string"},
      {R"({"paths":[],"backendUrl":"a","csrfToken":{}})", "invalid type: map, expected a string"},
      {R"("x")", "invalid type: string \"x\", expected struct UploadArgs"},
      {R"(null)", "invalid type: null, expected struct UploadArgs"},
      {R"([[],"a"])", "invalid length 2, expected struct UploadArgs with 6 elements"},
      {R"([[],"a",null,null,null,null,7])", "invalid length 7, expected struct UploadArgs with 6 elements"},
      {R"({"Paths":[],"backendUrl":"a"})", "missing field `paths`"},
      {R"({"paths":[],"backend_url":"a"})", "missing field `backendUrl`"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(upload_args_from_text(c.text)), c.reason) << c.text;
  }
}

TEST(UploadArgsDecoding, ObjectAndArrayForms) {
  // The repeated unknown key "x" is accepted, so the duplicate check applies only to known fields.
  // An empty sessionId and the spaces around " p " are kept as given, and a null authToken reads
  // as absent.
  const char* object_form =
      R"({"paths":["/a","/b"],"backendUrl":"http://h/","sessionId":"","projectId":" p ","authToken":null,"x":1,"x":2})";
  // Positions, as the assertions show: paths, backendUrl, sessionId, projectId, authToken,
  // csrfToken. The "c" in place 5 becomes csrf_token.
  const char* array_form = R"([["/a","/b"],"http://h/","",", p ",null,"c"])";
  auto a = upload_args_from_text(object_form);
  ASSERT_EQ(error_of(a), "");
  const auto& args = a.value();
  EXPECT_EQ(args.paths, (std::vector<std::string>{"/a", "/b"}));
  EXPECT_EQ(args.backend_url, "http://h/");
  EXPECT_EQ(args.session_id, std::optional<std::string>(""));
  EXPECT_EQ(args.project_id, std::optional<std::string>(" p "));
  EXPECT_FALSE(args.auth_token.has_value());
  EXPECT_FALSE(args.csrf_token.has_value());

  auto b = upload_args_from_text(array_form);
  ASSERT_EQ(error_of(b), "");
  const auto& arr = b.value();
  EXPECT_EQ(arr.paths.size(), 2u);
  EXPECT_EQ(arr.project_id, std::optional<std::string>(", p "));
  EXPECT_FALSE(arr.auth_token.has_value());
  EXPECT_EQ(arr.csrf_token, std::optional<std::string>("c"));
}

TEST(CommandArguments, TopLevelKeys) {
  struct Case {
    json args;
    const char* expected;
  };
  // The url key is matched case-sensitively, so "URL" reads as missing. A wrong type is named by
  // its kind, and an array is a "sequence".
  const Case cases[] = {
      {json::object(), "invalid args `url` for command `ping_backend`: command ping_backend missing required key url"},
      {{{"url", 5}}, "invalid args `url` for command `ping_backend`: invalid type: integer `5`, expected a string"},
      {{{"url", nullptr}}, "invalid args `url` for command `ping_backend`: invalid type: null, expected a string"},
      {{{"URL", "http://x"}},
       "invalid args `url` for command `ping_backend`: command ping_backend missing required key url"},
      {{{"url", json::array({"a"})}},
       "invalid args `url` for command `ping_backend`: invalid type: sequence, expected a string"},
  };
  for (const auto& c : cases) {
    auto out = ping_backend(c.args);
    ASSERT_FALSE(out.ok()) << c.args.dump();
    EXPECT_EQ(out.error(), c.expected);
  }
}

TEST(CommandArguments, MaxBytes) {
  struct Case {
    json value;
    std::optional<std::uint64_t> expected;
    const char* error;
  };
  // The largest u64 passes. -1 is an invalid value, while 1.5 and "10" are invalid types. A null
  // maxBytes reads as absent, with no error.
  const Case cases[] = {
      {nullptr, std::nullopt, ""},
      {0, 0u, ""},
      {18446744073709551615ull, 18446744073709551615ull, ""},
      {-1, std::nullopt,
       "invalid args `maxBytes` for command `read_dropped_file`: invalid value: integer `-1`, expected u64"},
      {1.5, std::nullopt,
       "invalid args `maxBytes` for command `read_dropped_file`: invalid type: floating point `1.5`, expected u64"},
      {"10", std::nullopt,
       "invalid args `maxBytes` for command `read_dropped_file`: invalid type: string \"10\", expected u64"},
  };
  for (const auto& c : cases) {
    auto got = optional_u64(json{{"maxBytes", c.value}}, "maxBytes", "read_dropped_file");
    // An empty expected error marks a row that must succeed.
    if (*c.error != '\0') {
      ASSERT_FALSE(got.ok()) << c.value.dump();
      EXPECT_EQ(got.error(), c.error);
    } else {
      ASSERT_TRUE(got.ok()) << c.value.dump();
      EXPECT_EQ(got.value(), c.expected);
    }
  }
  auto absent = optional_u64(json::object(), "maxBytes", "read_dropped_file");
  EXPECT_EQ(absent.value(), std::nullopt);
}

TEST(CommandArguments, TextsComeFromTheRuntimesReader) {
  // The commands and the plugins share one writer of these texts: a missing key reads exactly as the runtime's
  // missing_key, and arguments that are no object at all have no keys.
  json deep = json::array();
  // 200 nested arrays go deeper than the reader's recursion limit, so reading url or args here
  // must fail with that reason rather than crash.
  for (int i = 0; i < 200; ++i) deep = json::array({deep});
  struct Case {
    json args;
    std::string error;
  };
  const std::string no_url = rt::missing_key("url", "ping_backend");
  // null, an array and a string hold no keys, so all three give the same missing-key text as an
  // object without url.
  const Case ping_cases[] = {
      {json(nullptr), no_url},
      {json::array({"http://127.0.0.1:1"}), no_url},
      {json("url"), no_url},
      {{{"url", deep}}, rt::invalid_args("url", "ping_backend", "recursion limit exceeded")},
  };
  for (const auto& c : ping_cases) {
    auto out = ping_backend(c.args);
    ASSERT_FALSE(out.ok()) << c.args.dump();
    EXPECT_EQ(out.error(), c.error) << c.args.dump();
  }
  EXPECT_EQ(no_url, "invalid args `url` for command `ping_backend`: command ping_backend missing required key url");

  // upload_drop reads its fields from under "args", so an array has no such key and a null value
  // fails as the wrong type for UploadArgs.
  const Case upload_cases[] = {
      {json::array(), rt::missing_key("args", "upload_drop")},
      {{{"args", deep}}, rt::invalid_args("args", "upload_drop", "recursion limit exceeded")},
      {{{"args", nullptr}}, rt::invalid_args("args", "upload_drop", "invalid type: null, expected struct UploadArgs")},
  };
  for (const auto& c : upload_cases) {
    auto out = upload_drop(c.args);
    ASSERT_FALSE(out.ok()) << c.args.dump();
    EXPECT_EQ(out.error(), c.error) << c.args.dump();
  }

  auto too_deep = optional_u64(json{{"maxBytes", deep}}, "maxBytes", "read_dropped_file");
  ASSERT_FALSE(too_deep.ok());
  EXPECT_EQ(too_deep.error(), "invalid args `maxBytes` for command `read_dropped_file`: recursion limit exceeded");
  // Arguments that are no object give no maxBytes, not an error.
  auto not_object = optional_u64(json::array({1}), "maxBytes", "read_dropped_file");
  ASSERT_TRUE(not_object.ok());
  EXPECT_EQ(not_object.value(), std::nullopt);
}

TEST(UploadRespDecoding, Table) {
  struct Case {
    const char* body;
    const char* error;  // a prefix of the expected error, or "" for success
    std::optional<bool> success;
    std::optional<std::string> data_id, file_id, id;
  };
  // The array form of the answer is positional: success, data, fileId, id. Its ["d"] is a
  // one-place UploadData whose id is "d". An unknown "extra" may repeat and may hold any shape;
  // only known fields are type-checked and deduplicated.
  const Case cases[] = {
      {R"({"data":{"id":"a1"},"fileId":"f1","id":"i1"})", "", std::nullopt, "a1", "f1", "i1"},
      {R"({"data":null,"fileId":"f1"})", "", std::nullopt, std::nullopt, "f1", std::nullopt},
      {R"({})", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {R"({"success":false,"id":"i1","extra":[1,{"x":2}],"extra":3})", "", false, std::nullopt, std::nullopt, "i1"},
      {R"([true,["d"],null,"i"])", "", true, "d", std::nullopt, "i"},
      {R"({"data":{"id":"x","id":"y"}})", "error decoding response body: duplicate field `id`", {}, {}, {}, {}},
      {R"({"id":"a","id":"b"})", "error decoding response body: duplicate field `id`", {}, {}, {}, {}},
      {R"({"id":7})", "error decoding response body: invalid type: integer `7`, expected a string", {}, {}, {}, {}},
      {R"({"success":"yes"})",
       "error decoding response body: invalid type: string \"yes\", expected a boolean",
       {},
       {},
       {},
       {}},
      {R"({"data":"a1"})",
       "error decoding response body: invalid type: string \"a1\", expected struct UploadData",
       {},
       {},
       {},
       {}},
      {R"([true])",
       "error decoding response body: invalid length 1, expected struct UploadResp with 4 elements",
       {},
       {},
       {},
       {}},
      {"", "error decoding response body: [json.exception.parse_error.101]", {}, {}, {}, {}},
      {"<html>bad gateway</html>", "error decoding response body: [json.exception.parse_error.101]", {}, {}, {}, {}},
      {R"({"id":"a"} x)", "error decoding response body: [json.exception.parse_error.101]", {}, {}, {}, {}},
      {"7", "error decoding response body: invalid type: integer `7`, expected struct UploadResp", {}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    auto r = decode_upload_resp_text(c.body);
    if (*c.error != '\0') {
      ASSERT_FALSE(r.ok()) << c.body;
      // rfind at position 0 is a prefix test. Parse errors carry position details after the code
      // 101, so only their start is pinned.
      EXPECT_EQ(r.error().rfind(c.error, 0), 0u) << c.body << " -> " << r.error();
      continue;
    }
    ASSERT_TRUE(r.ok()) << c.body << " -> " << r.error();
    const auto& resp = r.value();
    EXPECT_EQ(resp.success, c.success) << c.body;
    EXPECT_EQ(resp.data ? resp.data->id : std::nullopt, c.data_id) << c.body;
    EXPECT_EQ(resp.file_id, c.file_id) << c.body;
    EXPECT_EQ(resp.id, c.id) << c.body;
  }
}

TEST(UploadRespDecoding, DeepNestingIsAnErrorNotACrash) {
  // 100000 levels are nested inside an unknown field, so even a value that is skipped is held to
  // the recursion limit.
  std::string deep = R"({"extra":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  auto r = decode_upload_resp_text(deep);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("recursion limit exceeded"), std::string::npos);
}

TEST(Records, KeysInRecordOrder) {
  UploadItem item;
  item.name = "a.png";
  item.mime = "image/png";
  item.size = 3;
  item.local_path = "/tmp/a.png";
  // Keys follow the record's own order, not alphabetical order, which would put local_path first.
  // An empty server_id is still written, as null.
  EXPECT_EQ(to_json(item).dump(),
            R"({"kind":"file","name":"a.png","mime":"image/png","size":3,"server_id":null,"local_path":"/tmp/a.png"})");
  EXPECT_EQ(to_json(PingResult{true, 12, 204}).dump(), R"({"ok":true,"latency_ms":12,"status":204})");
  // The third member is empty and its key is left out of the output. A size of 10.0 keeps its
  // decimal point.
  ScreenshotResult shot{"/tmp/s.png", "s.png", std::nullopt, 10.0};
  EXPECT_EQ(to_json(shot).dump(), R"({"local_path":"/tmp/s.png","name":"s.png","size":10.0})");
}

TEST(Mime, ExtensionTable) {
  struct Case {
    const char* path;
    const char* mime;
    const char* name;
  };
  // Only the text after the last dot counts as the extension, and case is ignored. A name whose
  // only dot is its first character, such as .bashrc, has none. Trailing "/" and "." are dropped
  // to find the name; "/", "" and a path ending in ".." fall back to "file".
  const Case cases[] = {
      {"/tmp/photo.JPG", "image/jpeg", "photo.JPG"},
      {"/tmp/photo.jpeg", "image/jpeg", "photo.jpeg"},
      {"/x/a.Png", "image/png", "a.Png"},
      {"/x/Makefile", "application/octet-stream", "Makefile"},
      {"/x/.bashrc", "application/octet-stream", ".bashrc"},
      {"/x/.config.json", "application/json", ".config.json"},
      {"/x/archive.tar.gz", "application/gzip", "archive.tar.gz"},
      {"/x/notes.", "application/octet-stream", "notes."},
      {"/x/data.unknownext", "application/octet-stream", "data.unknownext"},
      {"/x.d/README", "application/octet-stream", "README"},
      {"report.PDF", "application/pdf", "report.PDF"},
      {"/x/dir/", "application/octet-stream", "dir"},
      {"/x/sub/.", "application/octet-stream", "sub"},
      {"/", "application/octet-stream", "file"},
      {"", "application/octet-stream", "file"},
      {"/x/..", "application/octet-stream", "file"},
      {"/x/page.HTML", "text/html", "page.HTML"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mime_for_path(c.path), c.mime) << c.path;
    EXPECT_EQ(file_name_of(c.path), c.name) << c.path;
  }
}

TEST(Utf8, StrictDecoderReasons) {
  struct Case {
    std::string bytes;
    const char* error;
  };
  // A reason's byte count is the lead byte plus the valid continuations before the bad byte:
  // \xe2\x82 followed by "(" counts 2. A sequence cut off at the end is reported as incomplete.
  // Surrogates and overlong forms fail on their first byte.
  const Case cases[] = {
      {"plain", ""},
      {"caf\xc3\xa9", ""},
      {"\xf0\x9f\x98\x80", ""},
      {"ab\xc3", "incomplete utf-8 byte sequence from index 2"},
      {"ab\xe2\x82", "incomplete utf-8 byte sequence from index 2"},
      {"a\xff", "invalid utf-8 sequence of 1 bytes from index 1"},
      {"a\xc3(", "invalid utf-8 sequence of 1 bytes from index 1"},
      {"\xe2\x82(", "invalid utf-8 sequence of 2 bytes from index 0"},
      {"\xed\xa0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // surrogate
      {"\xc0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},      // overlong
  };
  for (const auto& c : cases) {
    auto e = utf8_error(c.bytes);
    EXPECT_EQ(e.value_or(""), c.error) << c.bytes;
  }
}

// Only http and https pass, in any letter case, and only without spaces. Header values may keep
// outer spaces but may not contain CR, LF or NUL.
TEST(HttpChecks, AddressesAndHeaderValues) {
  EXPECT_TRUE(rt::http::check_url("").has_value());
  EXPECT_TRUE(rt::http::check_url("127.0.0.1:8080").has_value());
  EXPECT_TRUE(rt::http::check_url("ftp://127.0.0.1/").has_value());
  EXPECT_TRUE(rt::http::check_url("file:///etc/passwd").has_value());
  EXPECT_TRUE(rt::http::check_url("http://127.0.0.1/a b").has_value());
  EXPECT_FALSE(rt::http::check_url("http://127.0.0.1:1/x").has_value());
  EXPECT_FALSE(rt::http::check_url("HTTPS://127.0.0.1/").has_value());

  EXPECT_TRUE(rt::http::header_value_ok(" Bearer x "));
  EXPECT_FALSE(rt::http::header_value_ok("a\r\nX-Evil: 1"));
  EXPECT_FALSE(rt::http::header_value_ok("a\nb"));
  EXPECT_FALSE(rt::http::header_value_ok(std::string("a\0b", 3)));
}

TEST(Screenshot, AlwaysTheSameText) {
  // Whatever the arguments, the same error comes back.
  for (const json& args : {json::object(), json{{"x", 1}}, json{{"path", "/tmp/x.png"}}}) {
    auto out = capture_screenshot(args);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error(), "screenshot capture is only available on macOS in this build");
    EXPECT_EQ(out.error().size(), 59u);
  }
}
