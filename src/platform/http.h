#pragma once
// HTTP interface: asynchronous URL-encoded form POST and picture GET.
//
// Contract:
//  - postForm() and getPicture() return the handle that owns the request;
//    releasing it (or destroying it) cancels the request and its callback
//    never runs. Components keep it with Component::own();
//  - completions are delivered on the main loop through the platform's
//    hand-off queue, never from a network thread, so screen code needs no
//    locks; each callback runs on its own (one that throws is logged and the
//    others still arrive);
//  - destroying the client drops every pending request without calling back.
//
// Implementations start the transfer in begin() and hand the reply to
// complete() on the main loop; the bookkeeping of owners lives here, once.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/async_handle.h"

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

struct HttpRequest {
  HttpRequestId id = 0;
  bool picture = false;  // GET of a picture address; else a form POST
  std::string url;
  FormFields fields;  // POST only
};

class HttpClient {
 public:
  HttpClient() = default;
  virtual ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a form POST to url; done runs on the main loop when it finishes.
  AsyncHandle postForm(const std::string& url, const FormFields& fields, HttpCallback done);
  // Starts a GET of a picture address (http and https only).
  AsyncHandle getPicture(const std::string& url, HttpCallback done);

  // Requests started whose callback has neither run nor been cancelled.
  std::size_t pending() const { return pending_.size(); }

 protected:
  // Starts the transfer; the reply must reach complete() on the main loop.
  virtual void begin(const HttpRequest& request) = 0;
  // The owner let go of a request still running; stop it if possible.
  virtual void abandon(HttpRequestId id) { (void)id; }
  // Main loop: delivers a reply to its owner, if the request is still owned.
  void complete(HttpRequestId id, const HttpResponse& response);
  // Alive while the client exists; work queued for the main loop holds a weak copy.
  std::weak_ptr<void> anchor() const { return anchor_; }

 private:
  AsyncHandle start(HttpRequest request, HttpCallback done);

  struct Pending {
    HttpCallback done;
    std::shared_ptr<AsyncState> state;
  };
  HttpRequestId nextId_ = 1;
  std::map<HttpRequestId, Pending> pending_;  // main loop only
  std::shared_ptr<int> anchor_ = std::make_shared<int>(0);
};

// Value of a form field by name, "" when absent.
inline std::string formValue(const FormFields& fields, const std::string& name) {
  for (const auto& [k, v] : fields)
    if (k == name) return v;
  return {};
}

}  // namespace zv
