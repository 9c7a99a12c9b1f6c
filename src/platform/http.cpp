#include "platform/http.h"

namespace zv {

HttpClient::~HttpClient() {
  // Handles that outlive the client find the request finished.
  for (auto& [id, p] : pending_) p.state->finished = true;
}

AsyncHandle HttpClient::postForm(const std::string& url, const FormFields& fields,
                                 HttpCallback done) {
  return start({0, false, url, fields}, std::move(done));
}

AsyncHandle HttpClient::getPicture(const std::string& url, HttpCallback done) {
  return start({0, true, url, {}}, std::move(done));
}

AsyncHandle HttpClient::start(HttpRequest request, HttpCallback done) {
  request.id = nextId_++;
  auto state = std::make_shared<AsyncState>();
  const HttpRequestId id = request.id;
  std::weak_ptr<void> alive = anchor_;
  state->cancel = [this, alive, id] {
    if (alive.expired()) return;
    if (pending_.erase(id)) abandon(id);
  };
  pending_[id] = {std::move(done), state};
  begin(request);
  return AsyncHandle(std::move(state));
}

void HttpClient::complete(HttpRequestId id, const HttpResponse& response) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;  // cancelled, or already answered
  Pending p = std::move(it->second);
  pending_.erase(it);
  p.state->finished = true;
  if (p.done) p.done(response);
}

}  // namespace zv
