#pragma once
// HTTP interface: asynchronous URL-encoded form POST and picture GET.
// Completions are delivered on the main loop, from poll(), never from a
// network thread, so screen code needs no locks.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zv {

// Ordered form fields, sent URL-encoded as UTF-8 in the order given.
using FormFields = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
  bool ok = false;    // transport succeeded and the status was 2xx
  long status = 0;    // HTTP status, 0 when no reply arrived
  std::string body;   // reply body (text, or picture bytes)
  std::string error;  // transport error text when !ok
};

using HttpCallback = std::function<void(const HttpResponse&)>;
using HttpRequestId = std::uint64_t;

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Starts a form POST to url; done runs on the main loop when it finishes.
  virtual HttpRequestId postForm(const std::string& url, const FormFields& fields,
                                 HttpCallback done) = 0;
  // Starts a GET of a picture address (http and https only).
  virtual HttpRequestId getPicture(const std::string& url, HttpCallback done) = 0;
  // Delivers finished completions; the host calls it once per frame.
  virtual void poll() = 0;
};

// Value of a form field by name, "" when absent.
inline std::string formValue(const FormFields& fields, const std::string& name) {
  for (const auto& [k, v] : fields)
    if (k == name) return v;
  return {};
}

}  // namespace zv
