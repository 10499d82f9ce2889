// The toolkit-free parts of the plugins: argument decoding, event arguments, path operations and OS facts.
#include <gtest/gtest.h>

#include <glib.h>

#include "event_args.hpp"
#include "os_info.hpp"
#include "path_ops.hpp"
#include "runtime/args.hpp"

namespace {

using nlohmann::json;
namespace path_ops = rt::plugins::path_ops;

TEST(PluginArgs, ReportsMissingAndMistypedKeysInTheRuntimeForm) {
  json args = json::parse(R"({"big": 7})");
  // update merges the keys into the object parsed from text, so "big" keeps the unsigned number
  // type the parser gave it.
  args.update(json{{"label", "main"}, {"n", 5}, {"neg", -1}, {"none", nullptr}, {"list", {"a", 1}}});
  rt::Args a(args, "set_title");
  EXPECT_EQ(a.string("label").value(), "main");
  EXPECT_EQ(a.string("value").error(),
            "invalid args `value` for command `set_title`: command set_title missing required key value");
  // A null value counts as missing for a required string.
  EXPECT_EQ(a.string("none").error(),
            "invalid args `none` for command `set_title`: command set_title missing required key none");
  EXPECT_EQ(a.string("n").error(), "invalid args `n` for command `set_title`: invalid type: number, expected a string");
  EXPECT_EQ(a.uint("n").value(), 5u);
  // uint refuses a negative number rather than wrapping it.
  EXPECT_FALSE(a.uint("neg"));
  EXPECT_EQ(a.uint("big").value(), 7u);  // parsed from text: unsigned
  // strings refuses a list with any non-string element.
  EXPECT_FALSE(a.strings("list"));
  // optional_string reads null as present but empty, while a number is still an error. value
  // returns null as a value and fails only for an absent key.
  EXPECT_FALSE(a.optional_string("none").value().has_value());
  EXPECT_FALSE(a.optional_string("n"));
  EXPECT_TRUE(a.value("none").value().is_null());
  EXPECT_FALSE(a.value("absent"));
}

TEST(EventArgs, ValidatesNamesAndTargets) {
  // Letters, digits and - / : _ are accepted. Blanks, dots, semicolons, quotes, angle brackets and
  // the empty name are refused.
  for (const char* good : {"rt://drag-drop", "varnu:ping", "a_b-c/d:e", "X9"})
    EXPECT_TRUE(rt::plugins::valid_event_name(good)) << good;
  for (const char* bad : {"", "has blank", "dot.ted", "semi;colon", "quote'", "<script>"})
    EXPECT_FALSE(rt::plugins::valid_event_name(bad)) << bad;
  EXPECT_FALSE(rt::plugins::event_name_arg(json{{"event", "a b"}}, "listen"));
  EXPECT_FALSE(rt::plugins::event_name_arg(json::object(), "listen"));

  using K = rt::EventTarget::Kind;
  struct Case {
    json args;
    bool ok;
    K kind;
    const char* label;
  } cases[] = {
      {json::object(), true, K::Any, ""},
      {json{{"target", nullptr}}, true, K::Any, ""},
      {json{{"target", {{"kind", "Any"}}}}, true, K::Any, ""},
      {json{{"target", {{"kind", "WebviewWindow"}, {"label", "main"}}}}, true, K::WebviewWindow, "main"},
      {json{{"target", {{"kind", "Window"}, {"label", "w"}}}}, true, K::Window, "w"},
      {json{{"target", "main"}}, true, K::AnyLabel, "main"},
      {json{{"target", {{"kind", "Window"}}}}, false, K::Any, ""},
      {json{{"target", {{"kind", "Nope"}, {"label", "x"}}}}, false, K::Any, ""},
      {json{{"target", 5}}, false, K::Any, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    auto target = rt::plugins::event_target_arg(c.args, "listen", "target");
    ASSERT_EQ(target.ok(), c.ok);
    // On refusal only ok is compared; the other fields of the case are ignored.
    if (!target) continue;
    EXPECT_EQ(target->kind, c.kind);
    EXPECT_EQ(target->label, c.label);
  }
}

TEST(PathOps, NormalizeJoinResolve) {
  struct Case {
    const char* in;
    const char* out;
  } normal[] = {{"/a//b/./c/..", "/a/b"}, {"a/../../b", "../b"}, {"/..", "/"}, {"", "."}, {"./", "."}, {"a/b/", "a/b"}};
  for (const auto& c : normal) EXPECT_EQ(path_ops::normalize(c.in), c.out) << c.in;
  // An absolute segment restarts the path, and an empty one is skipped. resolve starts from the
  // base unless a segment is absolute.
  EXPECT_EQ(path_ops::join({"/a", "b", "../c"}), "/a/c");
  EXPECT_EQ(path_ops::join({"/a", "/b", "c"}), "/b/c");
  EXPECT_EQ(path_ops::join({"a", "", "b"}), "a/b");
  EXPECT_EQ(path_ops::resolve("/work", {"x", "..", "y"}), "/work/y");
  EXPECT_EQ(path_ops::resolve("/work", {"/etc", "z"}), "/etc/z");
}

TEST(PathOps, NameParts) {
  EXPECT_EQ(path_ops::basename("/a/b.txt", std::nullopt).value(), "b.txt");
  EXPECT_EQ(path_ops::basename("/a/b.txt", ".txt").value(), "b");
  // The suffix is removed only if something is left, so ".txt" stays whole. "/" has no base name
  // or directory name.
  EXPECT_EQ(path_ops::basename("/a/.txt", ".txt").value(), ".txt");
  EXPECT_EQ(path_ops::basename("/a/dir/", std::nullopt).value(), "dir");
  EXPECT_FALSE(path_ops::basename("/", std::nullopt));
  EXPECT_EQ(path_ops::dirname("/a/b/c").value(), "/a/b");
  EXPECT_EQ(path_ops::dirname("/a").value(), "/");
  EXPECT_EQ(path_ops::dirname("a").value(), ".");
  EXPECT_FALSE(path_ops::dirname("/"));
  // extname gives the text after the last dot. A leading-dot name and a name without a dot have
  // none.
  EXPECT_EQ(path_ops::extname("x.tar.gz").value(), "gz");
  EXPECT_FALSE(path_ops::extname(".bashrc"));
  EXPECT_FALSE(path_ops::extname("Makefile"));
  EXPECT_TRUE(path_ops::is_absolute("/x"));
  EXPECT_FALSE(path_ops::is_absolute("x/y"));
}

TEST(PathOps, BaseDirectories) {
  // The context holds an identifier and a resource directory. Codes 13, 14 and 16 give user
  // directories followed by the identifier, 21 the home directory and 11 the resource directory.
  // 0, 24, and a code that needs an identifier under an empty context give nothing.
  path_ops::FolderContext context{"app.test", "/opt/app"};
  EXPECT_EQ(path_ops::base_directory(14, context), std::string(g_get_user_data_dir()) + "/app.test");
  EXPECT_EQ(path_ops::base_directory(16, context), std::string(g_get_user_cache_dir()) + "/app.test");
  EXPECT_EQ(path_ops::base_directory(13, context), std::string(g_get_user_config_dir()) + "/app.test");
  EXPECT_EQ(path_ops::base_directory(21, context), std::string(g_get_home_dir()));
  EXPECT_EQ(path_ops::base_directory(11, context), std::string("/opt/app"));
  EXPECT_EQ(path_ops::base_directory(0, context), std::nullopt);
  EXPECT_EQ(path_ops::base_directory(24, context), std::nullopt);
  EXPECT_EQ(path_ops::base_directory(14, path_ops::FolderContext{}), std::nullopt);
}

TEST(OsInfo, ParsesItsSources) {
  // The codeset after "." and the modifier after "@" are dropped, and "_" becomes "-". C and POSIX
  // name no locale.
  EXPECT_EQ(rt::plugins::posix_locale_to_bcp47("en_US.UTF-8"), "en-US");
  EXPECT_EQ(rt::plugins::posix_locale_to_bcp47("de_DE@euro"), "de-DE");
  EXPECT_EQ(rt::plugins::posix_locale_to_bcp47("zh_CN"), "zh-CN");
  EXPECT_EQ(rt::plugins::posix_locale_to_bcp47("C.UTF-8"), std::nullopt);
  EXPECT_EQ(rt::plugins::posix_locale_to_bcp47("POSIX"), std::nullopt);
  // VERSION_ID is read with its quotes removed, and a missing key gives empty text.
  EXPECT_EQ(rt::plugins::os_release_version("NAME=\"Debian\"\nVERSION_ID=\"12\"\nID=debian\n"), "12");
  EXPECT_EQ(rt::plugins::os_release_version("VERSION_ID=24.04"), "24.04");
  EXPECT_EQ(rt::plugins::os_release_version("NAME=x"), "");
  EXPECT_EQ(rt::plugins::normalize_arch("i686"), "x86");
  EXPECT_EQ(rt::plugins::normalize_arch("armv7l"), "arm");
  EXPECT_EQ(rt::plugins::normalize_arch("x86_64"), "x86_64");
  // The running system is read, so only fixed facts and non-empty fields are checked.
  auto info = rt::plugins::gather_os_info();
  EXPECT_EQ(info.os_type, "linux");
  EXPECT_EQ(info.family, "unix");
  EXPECT_EQ(info.exe_extension, "");
  EXPECT_FALSE(info.arch.empty());
  EXPECT_FALSE(info.version.empty());
}

}  // namespace
