#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "commands/commands.hpp"
#include "commands/fd.hpp"
#include "commands/mime.hpp"
#include "commands/unsized_read.hpp"
#include "runtime/dropped_paths.hpp"
#include "runtime/http.hpp"

namespace varnu::commands {
namespace {

constexpr std::string_view kCommand = "upload_drop";

bool has_non_blank(const std::optional<std::string>& text) {
  if (!text) return false;
  for (unsigned char c : *text) {
    if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')) return true;
  }
  return false;
}

// The bytes of one dropped file: streamed from disk when it is a regular file that states its length (flat
// memory), otherwise read whole first under the bounds of unsized_read.hpp.
struct FileBody {
  std::unique_ptr<Fd> fd;
  std::uint64_t size = 0;
  std::optional<UnsizedBytes> bytes;  // only when not streamed
};

// `page_path` is a dropped path as the page holds it (runtime/dropped_paths.hpp: a name that is no UTF-8 comes as
// its file URI).
rt::Result<FileBody, std::string> open_body(const std::string& page_path, const UploadLimits& limits) {
  const auto native = rt::native_path(page_path);
  if (!native) return std::string(rt::kNotALocalFile);
  const std::string& path = *native;
  // The system call would stop at the first NUL and open a different file.
  if (path.find('\0') != std::string::npos) return std::string(kNulInPath);
  // O_NONBLOCK: opening a FIFO without a writer must not hang the command.
  const int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (raw < 0) return os_error(errno);
  FileBody body;
  body.fd = std::make_unique<Fd>(raw);
  struct stat st {};
  if (::fstat(raw, &st) != 0) return os_error(errno);
  if (S_ISDIR(st.st_mode)) return os_error(EISDIR);
  // procfs and sysfs files are regular and state size 0 whatever they hold: only a stated size above 0 is trusted.
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    const int flags = ::fcntl(raw, F_GETFL);
    if (flags >= 0) ::fcntl(raw, F_SETFL, flags & ~O_NONBLOCK);
    body.size = static_cast<std::uint64_t>(st.st_size);
    return body;
  }
  ReadBudget& budget = limits.budget != nullptr ? *limits.budget : ReadBudget::process();
  auto read = read_unsized(raw, limits.max_unsized_file, limits.unsized_read_time, budget);
  if (!read) return read.error();
  body.bytes.emplace(std::move(read).value());
  body.size = body.bytes->size();
  return body;
}

std::optional<std::string> server_id_of(const UploadResp& resp) {
  if (resp.data && resp.data->id) return resp.data->id;
  if (resp.file_id) return resp.file_id;
  if (resp.id) return resp.id;
  return std::nullopt;
}

std::string upload_address(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/workspace/artifacts/upload";
}

}  // namespace

std::chrono::milliseconds upload_deadline(std::uint64_t body_size, const UploadLimits& limits) {
  const std::uint64_t mib = (body_size + (1u << 20) - 1) >> 20;
  return limits.deadline_floor + limits.deadline_per_mib * static_cast<std::int64_t>(mib);
}

Outcome upload_drop(const nlohmann::json& json_args, const UploadLimits& limits) {
  auto decoded = required_upload_args(json_args, "args", kCommand);
  if (!decoded) return decoded.error();
  const UploadArgs& args = decoded.value();

  rt::http::Client client;
  if (!has_non_blank(args.project_id)) return std::string(kProjectRequired);

  const std::string address = upload_address(args.backend_url);
  std::vector<rt::http::Header> headers;
  if (has_non_blank(args.auth_token)) headers.push_back({"Authorization", "Bearer " + *args.auth_token});
  if (has_non_blank(args.csrf_token)) headers.push_back({"X-CSRF-Token", *args.csrf_token});

  rt::http::Limits http_limits;
  http_limits.connect = limits.connect;
  http_limits.low_speed_time = limits.inactivity;

  ordered_json items = ordered_json::array();
  for (const std::string& path : args.paths) {
    auto opened = open_body(path, limits);
    if (!opened) return "read failed: " + path + ": " + opened.error();
    FileBody& body = opened.value();

    rt::http::StreamPart part;
    part.name = "file";
    const std::string shown = rt::display_path(path);
    part.filename = file_name_of(shown);
    part.content_type = mime_for_path(shown);
    part.size = body.size;
    if (!body.bytes) {
      const int fd = body.fd->get();
      part.read = [fd](std::uint64_t offset, char* buf, std::size_t len,
                       std::string& error) -> std::optional<std::size_t> {
        for (;;) {
          const ssize_t n = ::pread(fd, buf, len, static_cast<off_t>(offset));
          if (n >= 0) return static_cast<std::size_t>(n);
          if (errno == EINTR) continue;
          error = os_error(errno);
          return std::nullopt;
        }
      };
    } else {
      const UnsizedBytes* bytes = &*body.bytes;
      part.read = [bytes](std::uint64_t offset, char* buf, std::size_t len,
                          std::string&) -> std::optional<std::size_t> { return bytes->copy_out(offset, buf, len); };
    }
    http_limits.total = upload_deadline(body.size, limits);

    std::vector<rt::http::TextPart> texts{{"projectId", *args.project_id}, {"role", "INPUT"}};
    if (args.session_id) texts.push_back({"sessionId", *args.session_id});

    auto sent = client.post_form(address, headers, part, texts, http_limits);
    if (!sent) {
      const rt::http::Failure& failure = sent.error();
      if (failure.kind == rt::http::Failure::Kind::BodyRead) return "read failed: " + path + ": " + failure.message;
      return "upload failed: " + failure.message;
    }
    const rt::http::Response& response = sent.value();
    // A redirect the client did not follow (to another origin, or one that would have made the POST a GET): the
    // file was not stored, whatever its body says.
    if (response.status >= 300 && response.status <= 399) return "upload failed: " + std::to_string(response.status);
    auto resp = decode_upload_resp_text(response.body);
    if (!resp) return resp.error();
    const UploadResp& answer = resp.value();
    if (response.status < 200 || response.status > 299 || answer.success == std::optional<bool>(false)) {
      return "upload failed: " + std::to_string(response.status);
    }
    UploadItem item;
    item.name = part.filename;
    item.mime = part.content_type;
    item.size = body.size;
    item.server_id = server_id_of(answer);
    item.local_path = path;
    items.push_back(to_json(item));
  }
  return items;
}

}  // namespace varnu::commands
