/*
 * Runs HTTP transfers on a worker thread and hands each result back through the main-loop queue.
 * The client turns a request into a Job; the worker takes jobs and cancellations in batches, turns
 * each job into a Transfer on the curl multi handle, and builds an HttpResponse when curl reports
 * it done. Only the two incoming lists are shared under the mutex; transfers belong to the worker
 * thread until it has been joined. Replies pass through a closure that first checks that the
 * client still exists.
 */
#include "platform/net/curl_http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace zv::net {
namespace {

void globalInit() {
  static std::once_flag once;
  // If the lambda throws, the flag stays unset, so constructing another client tries the
  // initialization again.
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw std::runtime_error("curl_global_init failed");
  });
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
  std::size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= s.size()) return false;
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool isHttpUrl(const std::string& url) {
  return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

struct Job {
  HttpRequestId id;
  std::string url;
  std::string body;
  bool picture;
};

// One transfer owned by the worker while curl runs it.
struct Transfer {
  HttpRequestId id = 0;
  CURL* easy = nullptr;
  std::string body;  // POST body; curl reads it in place
  std::string reply;
  std::size_t cap = 0;
  bool tooLarge = false;
};

// The cap is checked before appending, so reply never exceeds it; with a cap of 100 and 90 bytes
// held, a chunk of 10 fits and one of 11 stops the transfer.
std::size_t onData(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t bytes = size * n;
  if (t->reply.size() + bytes > t->cap) {
    t->tooLarge = true;
    return 0;  // makes curl stop with CURLE_WRITE_ERROR
  }
  t->reply.append(data, bytes);
  return bytes;
}

}  // namespace

// Hands a finished request to the client on the main loop, if the client is
// still there by then.
using Deliver = std::function<void(HttpRequestId, HttpResponse)>;

struct CurlHttpClient::Worker {
  Worker(const CurlHttpOptions& o, Deliver d) : options(o), deliver(std::move(d)) {
    globalInit();
    multi = curl_multi_init();
    if (!multi) throw std::runtime_error("curl_multi_init failed");
    thread = std::thread([this] { run(); });
  }

  ~Worker() {
    // The flag is set before the wake-up so that run() sees it on leaving its poll. Once the
    // thread is joined, this thread may touch the active transfers; each is detached from the
    // multi handle before either handle is freed. Nothing is delivered for them.
    stopping = true;
    curl_multi_wakeup(multi);
    thread.join();
    for (auto* t : active) {
      curl_multi_remove_handle(multi, t->easy);
      curl_easy_cleanup(t->easy);
      delete t;
    }
    curl_multi_cleanup(multi);
  }

  void submit(Job job) {
    {
      std::lock_guard lock(mu);
      incoming.push_back(std::move(job));
    }
    curl_multi_wakeup(multi);
  }

  // Stops a transfer whose owner let go of it.
  void cancel(HttpRequestId id) {
    {
      std::lock_guard lock(mu);
      cancelled.push_back(id);
    }
    curl_multi_wakeup(multi);
  }

  // Completes a request that needs no transfer (e.g. a refused address).
  void finishNow(HttpRequestId id, std::string error) {
    HttpResponse r;
    r.error = std::move(error);
    deliver(id, std::move(r));
  }

  void run() {
    while (!stopping) {
      std::deque<Job> jobs;
      std::vector<HttpRequestId> dropped;
      {
        // Both lists are taken under one lock. A cancel follows its submit, so it lands in the
        // same batch as the job or a later one, never an earlier one.
        std::lock_guard lock(mu);
        jobs.swap(incoming);
        dropped.swap(cancelled);
      }
      for (auto& j : jobs) {
        // A job cancelled before the worker woke is not started at all: with job 7 in jobs and 7
        // in dropped, no connection is made.
        if (std::find(dropped.begin(), dropped.end(), j.id) == dropped.end()) begin(std::move(j));
      }
      for (HttpRequestId id : dropped) drop(id);
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
        if (m->msg == CURLMSG_DONE) finish(m->easy_handle, m->data.result);
      }
      // Sleeps until there is socket activity, a curl timeout, a wake-up or 1000 ms. A wake-up
      // sent after the lists were swapped is remembered by curl and ends this poll at once.
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
  }

  void begin(Job job) {
    auto* t = new Transfer;
    t->id = job.id;
    // The body must reach its final place before its pointer goes to curl below, because
    // CURLOPT_POSTFIELDS does not copy the data. String options such as the URL are copied, so job
    // may die at the end of this method.
    t->body = std::move(job.body);
    t->cap = job.picture ? options.maxPictureBytes : options.maxReplyBytes;
    CURL* e = curl_easy_init();
    if (!e) {
      delete t;
      finishNow(job.id, "cannot start request");
      return;
    }
    t->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for time-outs, which does not suit a process with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, options.caFile.c_str());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    // Refuses early when the server announces the size; onData() enforces the same cap when it
    // does not.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->cap));
    curl_easy_setopt(e, CURLOPT_USERAGENT, options.userAgent.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
    // Lets finish() get back from the easy handle to its Transfer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, t);
    if (job.picture) {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
      curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
      curl_easy_setopt(e, CURLOPT_MAXREDIRS, 3L);
    } else {
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.c_str());
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
    }
    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
      curl_easy_cleanup(e);
      delete t;
      finishNow(job.id, "cannot start request");
      return;
    }
    active.push_back(t);
  }

  // An id that already finished is not found, and nothing happens. The return right after the
  // erase matters, since the erase invalidates the loop's iterators.
  void drop(HttpRequestId id) {
    for (Transfer* t : active)
      if (t->id == id) {
        curl_multi_remove_handle(multi, t->easy);
        curl_easy_cleanup(t->easy);
        std::erase(active, t);
        delete t;
        return;
      }
  }

  void finish(CURL* e, CURLcode result) {
    Transfer* t = nullptr;
    curl_easy_getinfo(e, CURLINFO_PRIVATE, &t);
    HttpResponse r;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &r.status);
    // Tested first because a stop from onData() arrives as a plain write error, whose text would
    // hide the real reason.
    if (t->tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
      r.error = "reply larger than " + std::to_string(t->cap) + " bytes";
    } else if (result != CURLE_OK) {
      r.error = curl_easy_strerror(result);
    } else if (r.status < 200 || r.status > 299) {
      r.error = "HTTP status " + std::to_string(r.status);
      // The body is kept so that the caller can read the server's explanation; ok stays false.
      r.body = std::move(t->reply);
    } else {
      r.ok = true;
      r.body = std::move(t->reply);
    }
    if (!r.ok && r.error.empty()) r.error = "request failed";
    curl_multi_remove_handle(multi, e);
    // The easy handle goes before its Transfer, because curl holds pointers to the Transfer and
    // its body.
    curl_easy_cleanup(e);
    std::erase(active, t);
    HttpRequestId id = t->id;
    delete t;
    deliver(id, std::move(r));
  }

  CurlHttpOptions options;
  Deliver deliver;
  CURLM* multi = nullptr;
  std::atomic<bool> stopping{false};
  std::mutex mu;
  std::deque<Job> incoming;             // guarded by mu
  std::vector<HttpRequestId> cancelled;  // guarded by mu
  std::vector<Transfer*> active;  // worker thread only
  std::thread thread;
};

CurlHttpClient::CurlHttpClient(MainLoopQueue& queue, CurlHttpOptions options)
    : options_(std::move(options)), queue_(queue) {
  // The closure runs later on the main loop, when this may be gone, so it tests the weak pointer
  // before touching the client. The queue itself is used from the worker thread, hence it must
  // outlive the client.
  std::weak_ptr<void> alive = anchor();
  worker_ = std::make_unique<Worker>(options_, [this, alive](HttpRequestId id, HttpResponse r) {
    queue_.post("HTTP reply " + std::to_string(id), [this, alive, id, r = std::move(r)] {
      if (!alive.expired()) complete(id, r);
    });
  });
}

CurlHttpClient::~CurlHttpClient() = default;

std::string CurlHttpClient::encodeForm(const FormFields& fields) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  auto put = [&](const std::string& s) {
    // Bytes are read as unsigned so that values from 128 up give a valid index into hex. The value
    // "a b&" becomes "a+b%26": the space turns into a plus, and & (0x26) into its two hex digits.
    for (unsigned char c : s) {
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '.' || c == '_' || c == '*') {
        out += static_cast<char>(c);
      } else if (c == ' ') {
        out += '+';
      } else {
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
      }
    }
  };
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += '&';
    put(fields[i].first);
    out += '=';
    put(fields[i].second);
  }
  return out;
}

void CurlHttpClient::begin(const HttpRequest& request) {
  if (!isHttpUrl(request.url)) {
    // A refusal takes the same route as a reply, so the caller handles both in one place.
    worker_->finishNow(request.id, "only http and https addresses are fetched");
    return;
  }
  worker_->submit({request.id, request.url, request.picture ? std::string() : encodeForm(request.fields),
                   request.picture});
}

void CurlHttpClient::abandon(HttpRequestId id) {
  worker_->cancel(id);
}

}  // namespace zv::net
