#pragma once
// zv::HttpClient over libcurl.
//
// One worker thread drives a curl multi handle; postForm() and getPicture()
// only queue the request and wake it. Finished transfers are posted to the
// main-loop queue and delivered there, in completion order. Callbacks live on
// the main loop only, so their captures are never touched or destroyed by the
// worker. Releasing a request's handle stops its transfer; destroying the
// client abandons every request in flight without calling back.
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
#include "platform/main_loop_queue.h"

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
  // Replies are handed to the main loop through queue, which must outlive the client.
  explicit CurlHttpClient(MainLoopQueue& queue, CurlHttpOptions options = {});
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  // URL-encodes fields as an application/x-www-form-urlencoded body.
  static std::string encodeForm(const FormFields& fields);

 private:
  struct Worker;
  void begin(const HttpRequest& request) override;
  void abandon(HttpRequestId id) override;

  CurlHttpOptions options_;
  MainLoopQueue& queue_;
  std::unique_ptr<Worker> worker_;
};

}  // namespace zv::net
