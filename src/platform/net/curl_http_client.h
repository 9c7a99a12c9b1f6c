#pragma once
// zv::HttpClient over libcurl.
//
// One worker thread drives a curl multi handle; postForm() and getPicture()
// only queue the request and wake it. Finished transfers are queued back and
// their callbacks run in poll(), on the main loop, in completion order.
// Callbacks live on the calling thread only, so their captures are never
// touched or destroyed by the worker. Destroying the client abandons requests
// still in flight: their callbacks are dropped without being called.
//
// Safety: TLS peer and host verification are always on; only http and https
// are spoken (redirects included); connect and total time-outs apply to every
// request; a reply larger than its cap fails with an error instead of growing
// without bound. Picture GETs follow up to three redirects, form POSTs none.
#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "platform/http.h"

namespace zv::net {

struct CurlHttpOptions {
  long connectTimeoutMs = 10000;
  long totalTimeoutMs = 30000;
  std::size_t maxReplyBytes = 1024 * 1024;        // form replies
  std::size_t maxPictureBytes = 8 * 1024 * 1024;  // picture GETs
  std::string userAgent = "Zenvora/1.0";
  std::string caFile;  // extra trust anchor (PEM); "" uses the system store
};

class CurlHttpClient : public HttpClient {
 public:
  explicit CurlHttpClient(CurlHttpOptions options = {});
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  HttpRequestId postForm(const std::string& url, const FormFields& fields,
                         HttpCallback done) override;
  HttpRequestId getPicture(const std::string& url, HttpCallback done) override;
  void poll() override;

  // Requests started whose callback has not run yet.
  std::size_t pending() const { return callbacks_.size(); }

  // URL-encodes fields as an application/x-www-form-urlencoded body.
  static std::string encodeForm(const FormFields& fields);

 private:
  struct Worker;
  HttpRequestId start(const std::string& url, std::string body, bool picture, HttpCallback done);

  CurlHttpOptions options_;
  std::unique_ptr<Worker> worker_;
  HttpRequestId nextId_ = 1;
  std::map<HttpRequestId, HttpCallback> callbacks_;  // main loop only
};

}  // namespace zv::net
