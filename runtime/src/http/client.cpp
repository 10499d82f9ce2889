#include "runtime/http.hpp"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace rt::http {
namespace {

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MimeDeleter {
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;
using MimePtr = std::unique_ptr<curl_mime, MimeDeleter>;
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

constexpr std::size_t kUploadBufferSize = 512u << 10;

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool append(SlistPtr& list, const std::string& line) {
  curl_slist* next = curl_slist_append(list.get(), line.c_str());
  if (next == nullptr) return false;
  (void)list.release();
  list.reset(next);
  return true;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// State of one transfer, reached from curl's C callbacks; they never throw.
struct Transfer {
  std::string body;
  std::size_t max_body = 0;
  bool body_too_large = false;
  bool stop_at_body = false;  // probe: the head is all we want
  bool stopped_at_body = false;
  std::chrono::steady_clock::time_point head_at{};
  const StreamPart* part = nullptr;
  std::uint64_t offset = 0;
  std::string read_error;
};

extern "C" size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->stop_at_body) {
    t->stopped_at_body = true;
    return 0;  // ends the transfer; the caller treats this as success
  }
  if (t->body.size() + n > t->max_body) {
    t->body_too_large = true;
    return 0;
  }
  try {
    t->body.append(data, n);
  } catch (...) {
    t->body_too_large = true;
    return 0;
  }
  return n;
}

extern "C" size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // The empty line closes one answer's head; the last one seen belongs to the answer that counts.
  if ((n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n')) {
    t->head_at = std::chrono::steady_clock::now();
  }
  return n;
}

extern "C" size_t on_part_read(char* buffer, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const StreamPart& part = *t->part;
  const std::uint64_t left = part.size - t->offset;
  if (left == 0) return 0;
  std::size_t want = size * count;
  if (want > left) want = static_cast<std::size_t>(left);
  std::optional<std::size_t> got;
  try {
    got = part.read(t->offset, buffer, want, t->read_error);
  } catch (...) {
    t->read_error = "internal error while reading";
    return CURL_READFUNC_ABORT;
  }
  if (!got) return CURL_READFUNC_ABORT;
  if (*got == 0 || *got > want) {
    t->read_error = "file ended after " + std::to_string(t->offset) + " of " + std::to_string(part.size) + " bytes";
    return CURL_READFUNC_ABORT;
  }
  t->offset += *got;
  return *got;
}

extern "C" int on_part_seek(void* user, curl_off_t offset, int origin) {
  auto* t = static_cast<Transfer*>(user);
  if (origin != SEEK_SET || offset < 0 || static_cast<std::uint64_t>(offset) > t->part->size) return CURL_SEEKFUNC_FAIL;
  t->offset = static_cast<std::uint64_t>(offset);
  return CURL_SEEKFUNC_OK;
}

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Scheme, host and port (the scheme's default when none is written), as curl reads the address.
std::optional<std::string> origin_of(const char* address) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address, 0) != CURLUE_OK) return std::nullopt;
  std::string out;
  for (CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
    char* text = nullptr;
    if (curl_url_get(url.get(), part, &text, CURLU_DEFAULT_PORT) != CURLUE_OK) return std::nullopt;
    for (const char* c = text; *c != '\0'; ++c) out += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    out += '|';
    curl_free(text);
  }
  return out;
}

bool same_origin(const char* a, const char* b) {
  auto first = origin_of(a);
  return first && first == origin_of(b);
}

std::string describe(CURLcode code, const char* errbuf) {
  std::string text = curl_easy_strerror(code);
  if (errbuf != nullptr && errbuf[0] != '\0') {
    std::string detail = errbuf;
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
    if (detail != text) text += ": " + detail;
  }
  return text;
}

}  // namespace

std::optional<std::string> check_url(std::string_view url) {
  if (url.empty()) return std::string("invalid URL: empty address");
  if (!starts_with_nocase(url, "http://") && !starts_with_nocase(url, "https://")) {
    return std::string("invalid URL: the address must begin with http:// or https://");
  }
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return std::string("invalid URL: the address holds a blank or control character");
  }
  return std::nullopt;
}

bool header_value_ok(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

struct Client::Impl {
  EasyPtr easy;
  char errbuf[CURL_ERROR_SIZE] = {};

  // Options every request of ours carries; `reset` keeps the connection cache.
  void prepare(const std::string& url, const Limits& limits, Transfer& t) {
    CURL* e = easy.get();
    curl_easy_reset(e);
    errbuf[0] = '\0';
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, limits.max_redirects);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
    if (limits.low_speed_time.count() > 0) {
      curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
      curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.low_speed_time.count()));
    }
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    t.max_body = limits.max_response_body;
  }
};

Client::Client() : impl_(std::make_unique<Impl>()) {
  global_init();
  impl_->easy.reset(curl_easy_init());
}

Client::~Client() = default;

Result<Head, Failure> Client::get_head(const std::string& url, const Limits& limits) {
  if (auto bad = check_url(url)) return Failure{Failure::Kind::Transport, *bad};
  if (!impl_->easy) return Failure{Failure::Kind::Transport, "HTTP client could not be created"};
  Transfer t;
  t.stop_at_body = true;
  impl_->prepare(url, limits, t);
  SlistPtr headers;
  // No headers of our own: drop curl's default Accept.
  if (!append(headers, "Accept:")) return Failure{Failure::Kind::Transport, "out of memory"};
  curl_easy_setopt(impl_->easy.get(), CURLOPT_HTTPHEADER, headers.get());
  const CURLcode rc = curl_easy_perform(impl_->easy.get());
  if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && t.stopped_at_body)) {
    return Failure{Failure::Kind::Transport, describe(rc, impl_->errbuf)};
  }
  long status = 0;
  curl_easy_getinfo(impl_->easy.get(), CURLINFO_RESPONSE_CODE, &status);
  if (t.head_at == std::chrono::steady_clock::time_point{}) t.head_at = std::chrono::steady_clock::now();
  return Head{status, t.head_at};
}

Result<Response, Failure> Client::post_form(const std::string& url, const std::vector<Header>& headers,
                                            const StreamPart& file, const std::vector<TextPart>& texts,
                                            const Limits& limits) {
  if (auto bad = check_url(url)) return Failure{Failure::Kind::Transport, *bad};
  for (const Header& h : headers) {
    if (!header_value_ok(h.value)) {
      return Failure{Failure::Kind::Transport, "invalid header value for " + h.name};
    }
  }
  if (!header_value_ok(file.content_type) || !header_value_ok(file.name)) {
    return Failure{Failure::Kind::Transport, "invalid multipart part header"};
  }
  if (!impl_->easy) return Failure{Failure::Kind::Transport, "HTTP client could not be created"};
  CURL* e = impl_->easy.get();
  Transfer t;
  t.part = &file;
  impl_->prepare(url, limits, t);

  const Failure oom{Failure::Kind::Transport, "out of memory"};
  MimePtr mime(curl_mime_init(e));
  if (!mime) return oom;
  curl_mimepart* fp = curl_mime_addpart(mime.get());
  if (fp == nullptr) return oom;
  // curl writes the disposition with backslash escapes (FORMESCAPE below); line breaks are ours to neutralise first.
  std::string filename;
  for (char c : file.filename) {
    if (c == '\r') {
      filename += "%0D";
    } else if (c == '\n') {
      filename += "%0A";
    } else {
      filename += c;
    }
  }
  if (curl_mime_name(fp, file.name.c_str()) != CURLE_OK || curl_mime_filename(fp, filename.c_str()) != CURLE_OK ||
      curl_mime_type(fp, file.content_type.c_str()) != CURLE_OK) {
    return oom;
  }
  if (curl_mime_data_cb(fp, static_cast<curl_off_t>(file.size), on_part_read, on_part_seek, nullptr, &t) != CURLE_OK) {
    return oom;
  }
  for (const TextPart& text : texts) {
    curl_mimepart* p = curl_mime_addpart(mime.get());
    if (p == nullptr || curl_mime_name(p, text.name.c_str()) != CURLE_OK ||
        curl_mime_data(p, text.value.data(), text.value.size()) != CURLE_OK) {
      return oom;
    }
  }
  // The file part is read straight into curl's upload buffer (no buffer of ours, no copy): one read per buffer,
  // so a larger buffer means fewer reads and sends per byte. Memory stays this one buffer whatever the file size.
  curl_easy_setopt(e, CURLOPT_UPLOAD_BUFFERSIZE, static_cast<long>(kUploadBufferSize));
  curl_easy_setopt(e, CURLOPT_MIME_OPTIONS, static_cast<long>(CURLMIMEOPT_FORMESCAPE));
  curl_easy_setopt(e, CURLOPT_MIMEPOST, mime.get());

  SlistPtr request_headers;
  if (!append(request_headers, "Accept:") || !append(request_headers, "Expect:")) return oom;
  for (const Header& h : headers) {
    if (!append(request_headers, h.name + ": " + h.value)) return oom;
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, request_headers.get());

  // The form is never re-sent as another method and never goes to another origin: curl would turn the POST into a
  // GET on 301, 302 and 303 (the upload then "succeeds" with nothing sent), and on 307 and 308 it would send the body
  // and our headers (tokens among them) to whatever host the answer names. So redirects are taken here: a 307 or 308
  // to the same origin is followed with the same form, anything else comes back as the redirect's own answer.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  // The overall deadline covers every hop of the form, so a service answering a redirect just inside it again and
  // again cannot stretch the upload without end: each request gets what is left of it. The connect and inactivity
  // limits stay those of each request.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + limits.total;
  // A time-out names the whole deadline: curl's own text names only the share the last hop had left.
  auto timed_out = [&] {
    std::snprintf(impl_->errbuf, sizeof impl_->errbuf, "Operation timed out after %lld milliseconds",
                  static_cast<long long>(limits.total.count()));
    return CURLE_OPERATION_TIMEDOUT;
  };
  auto perform = [&]() -> CURLcode {
    if (limits.total.count() <= 0) return curl_easy_perform(e);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return timed_out();
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    const CURLcode rc = curl_easy_perform(e);
    // The connect and inactivity limits say so in their own words; only the overall one is renamed.
    if (rc == CURLE_OPERATION_TIMEDOUT && std::string_view(impl_->errbuf).starts_with("Operation timed out after"))
      return timed_out();
    return rc;
  };
  CURLcode rc = perform();
  for (long followed = 0; rc == CURLE_OK && followed < limits.max_redirects; ++followed) {
    long status = 0;
    char* location = nullptr;
    char* current = nullptr;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &location);
    curl_easy_getinfo(e, CURLINFO_EFFECTIVE_URL, &current);
    if ((status != 307 && status != 308) || location == nullptr || current == nullptr ||
        !same_origin(current, location))
      break;
    const std::string next = location;
    t.body.clear();
    t.offset = 0;
    curl_easy_setopt(e, CURLOPT_URL, next.c_str());
    rc = perform();
  }
  curl_easy_setopt(e, CURLOPT_MIMEPOST, nullptr);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, nullptr);
  if (rc != CURLE_OK) {
    if (!t.read_error.empty()) return Failure{Failure::Kind::BodyRead, t.read_error};
    if (t.body_too_large) {
      return Failure{Failure::Kind::Transport,
                     "response body larger than " + std::to_string(limits.max_response_body) + " bytes"};
    }
    return Failure{Failure::Kind::Transport, describe(rc, impl_->errbuf)};
  }
  Response r;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &r.status);
  r.body = std::move(t.body);
  return r;
}

}  // namespace rt::http
