/*
 * Runs a room server session over one WebSocket, plain or TLS, on a network thread of its own. The
 * public calls post their work to that thread, which owns the connection state; outcomes travel
 * back through the main-loop queue to the listeners. Frames are numbered in both directions and
 * ours are kept until acknowledged, so a lost connection can be recovered and the unseen frames
 * sent again. An attempt passes through open(), secure() when TLS is on, handshake(), greet() and
 * opened(); after that read() and flush() keep the channel going until lost() or disconnect() ends
 * it. initialize() has to come before connect(), since it supplies the host and port.
 */
#include "platform/net/room_client.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <nlohmann/json.hpp>

#include <deque>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace zv::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
namespace ws = beast::websocket;
using tcp = asio::ip::tcp;
using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// Invalid UTF-8 is replaced, because the default handler throws and an exception that escapes a
// handler on the network thread would end the program.
std::string text(const Json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Accepts a string or an integer, so an id sent as 42 or as "42" reads the same; a missing key or
// another type gives "".
std::string str(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  return {};
}

// A value of the wrong type counts as missing: "5" in quotes or 5.0 gives otherwise. Callers
// choose a fallback that their next check rejects or that means "none".
std::int64_t num(const Json& j, const char* key, std::int64_t otherwise) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return otherwise;
  return it->get<std::int64_t>();
}

Json props(const RoomProperties& p) {
  // Starts as an object so that an empty map is sent as {} and not as null.
  Json j = Json::object();
  for (const auto& [k, v] : p) j[k] = v;
  return j;
}

// The client's TLS settings: TLS 1.2 or later, the peer verified against
// the system's authorities and caFile. Throws with the reason when caFile
// cannot be used.
std::unique_ptr<ssl::context> clientTls(const std::string& caFile) {
  auto c = std::make_unique<ssl::context>(ssl::context::tls_client);
  c->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                 ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
  c->set_verify_mode(ssl::verify_peer);
  c->set_default_verify_paths();
  // The file adds to the system's authorities and does not replace them. The rethrow puts the file
  // name in the reason, which open() later reports for each failed connect.
  if (!caFile.empty()) {
    try {
      c->load_verify_file(caFile);
    } catch (const boost::system::system_error& e) {
      throw std::runtime_error("cannot use the CA file " + caFile + ": " + e.what());
    }
  }
  return c;
}

// Tells a literal IP address from a host name without any lookup. secure() needs to know because a
// certificate is matched differently for the two, and SNI takes names only.
bool isAddress(const std::string& host) {
  boost::system::error_code ec;
  asio::ip::make_address(host, ec);
  return !ec;
}

// One WebSocket connection, plain or over TLS; handlers check they belong to
// the current one.
struct Conn {
  using Plain = ws::stream<beast::tcp_stream>;
  using Secure = ws::stream<beast::ssl_stream<beast::tcp_stream>>;
  // Fills exactly one of plain and secure for the life of the object; with(), tcp() and reason()
  // rely on that. A null tls means an unencrypted connection.
  Conn(asio::io_context& io, ssl::context* tls) : resolver(io) {
    if (tls)
      secure.emplace(io, *tls);
    else
      plain.emplace(io);
  }
  // f(the WebSocket stream), whichever it is.
  template <class F>
  void with(F&& f) {
    // f is compiled for both stream types, so callers pass a generic lambda and may only use what
    // the two have in common.
    if (secure)
      f(*secure);
    else
      f(*plain);
  }
  beast::tcp_stream& tcp() {
    return secure ? beast::get_lowest_layer(*secure) : beast::get_lowest_layer(*plain);
  }
  const ws::close_reason& reason() const { return secure ? secure->reason() : plain->reason(); }

  std::optional<Plain> plain;
  std::optional<Secure> secure;
  // Pending reads and writes use buffer and out, so they live here: each handler holds a
  // shared_ptr to the Conn, which keeps them valid even after drop() has let go of it.
  beast::flat_buffer buffer;
  tcp::resolver resolver;
  std::string out;  // the frame being written
  bool writing = false;
  bool dead = false;
};

}  // namespace

using Deliver = std::function<void(std::string, std::function<void(RoomClient&)>)>;

// The network half of RoomClient. Apart from construction and destruction, its members are used on
// the io thread only, so there are no locks; other threads go through post().
struct RoomClient::Net {
  // Lost keeps the numbering and the queue while waiting for recoverConnection(). Recovering also
  // covers the pause between two tries, when there is no connection. Closing lasts from the queued
  // disconnect frame until the server closes or the deadline passes.
  enum class State { Idle, Opening, Open, Lost, Recovering, Closing };

  Net(RoomClientOptions options, Deliver d)
      : o(options),
        deliver(std::move(d)),
        work(asio::make_work_guard(io)),
        retry(io),
        ackTimer(io),
        deadline(io) {
    if (o.tls) {
      try {
        tls = clientTls(o.caFile);
      } catch (const std::exception& e) {
        tlsError = e.what();  // every connect fails with it
      }
    }
    // Started in the body, once all members are constructed, because the thread may touch any of
    // them, including those declared after it.
    thread = std::thread([this] { io.run(); });
  }

  ~Net() {
    // The cleanup runs on the network thread, behind the work already posted. Closing the socket
    // and cancelling the timers makes pending handlers finish, and without work.reset() run()
    // would not return and join() would wait for ever.
    asio::post(io, [this] {
      drop();
      retry.cancel();
      ackTimer.cancel();
      deadline.cancel();
      work.reset();
    });
    thread.join();
  }

  void post(std::function<void()> fn) { asio::post(io, std::move(fn)); }

  // ---- main-loop callbacks
  // why: the reason of a failed attempt ("" for none).
  void connectDone(int result, std::string why = {}) {
    // The session is copied here, on the network thread; the main loop may run the callback after
    // a later attempt has changed it. sessionId_ is written on Success only, so a recovery or a
    // failure leaves the earlier value.
    std::int64_t id = session;
    const bool good = result == RoomResult::Success || result == RoomResult::Recovered;
    // LostRecoverable counts as a failure here too, so a loss reaches failure_ and the failure log
    // with its reason.
    if (!good && why.empty()) why = "result " + std::to_string(result);
    if (good) why.clear();
    deliver("room connect " + std::to_string(result),
            [result, id, why = std::move(why)](RoomClient& c) {
              if (result == RoomResult::Success) c.sessionId_ = id;
              c.failure_ = why;
              if (!why.empty() && c.failureLog_) c.failureLog_(why);
              c.notify([result](RoomListener& l) { l.onConnectDone(result); });
            });
  }
  // Reports the end of a session to the listeners on the main loop; the network thread itself
  // never calls a listener.
  void disconnectDone(int result) {
    deliver("room disconnect", [result](RoomClient& c) {
      c.notify([result](RoomListener& l) { l.onDisconnectDone(result); });
    });
  }

  // ---- connections
  void drop() {
    // Resetting conn is what retires the old connection: its handlers still run, find c != conn
    // and return. The socket is closed without a WebSocket closing handshake. The deadline goes
    // too, as it belongs to the connection being dropped.
    if (!conn) return;
    conn->dead = true;
    beast::error_code ignored;
    conn->resolver.cancel();
    conn->tcp().socket().close(ignored);
    conn.reset();
    deadline.cancel();
  }

  std::string where() const { return host + ":" + std::to_string(port); }

  // Opens a connection and sends connect (recovering false) or recover.
  void open(bool recovering) {
    // Drops the previous connection first, so there is at most one current connection and one
    // deadline.
    drop();
    state = recovering ? State::Recovering : State::Opening;
    // TLS was asked for but could not be set up. The attempt fails with the stored reason instead
    // of falling back to a plain connection.
    if (o.tls && !tls) {
      state = State::Idle;
      resetChannel();
      return connectDone(RoomResult::ConnectionError, tlsError);
    }
    auto c = std::make_shared<Conn>(io, tls.get());
    conn = c;
    // One deadline covers the lookup, the TCP connect, both handshakes and the server's answer
    // together; it does not restart at each step. opened() cancels it.
    deadline.expires_after(o.connectTimeout);
    deadline.async_wait([this, c](boost::system::error_code ec) {
      if (ec || c != conn) return;
      opened(c, RoomResult::ConnectionError, Json(),
             "no answer from " + where() + " within the connect time");
    });
    c->resolver.async_resolve(
        host, std::to_string(port),
        [this, c](boost::system::error_code ec, tcp::resolver::results_type found) {
          if (c != conn) return;
          if (ec)
            return opened(c, RoomResult::ConnectionError, Json(),
                          "cannot find " + host + ": " + ec.message());
          c->tcp().async_connect(
              found, [this, c](boost::system::error_code e, const tcp::endpoint&) {
                // Checked first in each handler: after drop() or a newer open() the result belongs
                // to an abandoned attempt and must not change the state.
                if (c != conn) return;
                if (e)
                  return opened(c, RoomResult::ConnectionError, Json(),
                                "cannot connect to " + where() + ": " + e.message());
                if (c->secure) return secure(c);
                handshake(c);
              });
        });
  }

  // The TLS handshake: the certificate must chain to a trusted authority and
  // name host (checked by OpenSSL, which says which check failed).
  void secure(const std::shared_ptr<Conn>& c) {
    auto& s = c->secure->next_layer();
    SSL* h = s.native_handle();
    X509_VERIFY_PARAM* param = SSL_get0_param(h);
    // Refuses certificate names with a wildcard inside a label, such as "ga*"; a "*" that stands
    // for a whole label is still accepted.
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // These settings must be in place before the handshake starts. The authority check alone would
    // accept a valid certificate issued for some other host. A name is also sent as SNI, so a
    // server with several certificates can pick the right one.
    const bool named = isAddress(host)
                           ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1
                           : SSL_set_tlsext_host_name(h, host.c_str()) == 1 &&
                                 X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0) == 1;
    if (!named)
      return opened(c, RoomResult::ConnectionError, Json(), "cannot check TLS for " + host);
    s.async_handshake(ssl::stream_base::client, [this, c](beast::error_code ec) {
      if (c != conn) return;
      if (ec) {
        // The handshake error alone is general. When the certificate check failed, OpenSSL's
        // verify result gives the actual cause, for example an expired certificate.
        const long verified = SSL_get_verify_result(c->secure->next_layer().native_handle());
        std::string why = verified != X509_V_OK ? std::string("the certificate is refused: ") +
                                                      X509_verify_cert_error_string(verified)
                                                : ec.message();
        return opened(c, RoomResult::ConnectionError, Json(),
                      "TLS with " + where() + " failed: " + why);
      }
      handshake(c);
    });
  }

  void handshake(const std::shared_ptr<Conn>& c) {
    beast::error_code ignored;
    // Frames are small and often wait for an answer, so they are sent at once and not held back to
    // be merged with later data.
    c->tcp().socket().set_option(tcp::no_delay(true), ignored);
    c->with([&](auto& ws) {
      ws::stream_base::timeout t{};
      t.handshake_timeout = o.connectTimeout;
      t.idle_timeout = o.idleTimeout;
      // Beast pings when half of idleTimeout passes with nothing received and ends the connection
      // when all of it does. With 20 s, a silent peer is pinged after 10 s and given up after 20
      // s. The failed read then leads to lost().
      t.keep_alive_pings = true;
      ws.set_option(t);
      // A longer message fails the read with an error, so the buffer cannot grow past this limit.
      ws.read_message_max(o.maxFrameBytes);
      ws.text(true);
      ws.async_handshake(where(), "/", [this, c](beast::error_code ec) { greet(c, ec); });
    });
  }

  // After the WebSocket handshake: the opening frame, then its answer.
  void greet(const std::shared_ptr<Conn>& c, beast::error_code ec) {
    if (c != conn) return;
    if (ec)
      return opened(c, RoomResult::ConnectionError, Json(),
                    "WebSocket handshake with " + where() + " failed: " + ec.message());
    {
      // The opening frame has no sequence number and is written directly, since flush() sends
      // nothing before the state is Open. A recovery names the old session and the last frame
      // handled here; a fresh connect asks for an allowance in seconds.
      Json j;
      j["op"] = state == State::Recovering ? "recover" : "connect";
      j["version"] = wire::room::kProtocolVersion;
      j["appKey"] = appKey;
      j["user"] = user;
      j["auth"] = auth;
      if (state == State::Recovering) {
        j["session"] = std::to_string(session);
        j["received"] = lastIn;
      } else {
        j["recovery"] = recovery;
      }
      c->out = text(j);
    }
    c->with([&](auto& ws) {
      ws.async_write(asio::buffer(c->out), [this, c, &ws](beast::error_code e, std::size_t) {
        if (c != conn) return;
        if (e)
          return opened(c, RoomResult::ConnectionError, Json(),
                        "the connection to " + where() + " broke: " + e.message());
        ws.async_read(c->buffer, [this, c](beast::error_code er, std::size_t) {
          if (c != conn) return;
          if (er)
            return opened(c, RoomResult::ConnectionError, Json(),
                          "no answer to the opening from " + where() + ": " + er.message());
          // Parsing without exceptions yields a value that is not an object when the text is
          // malformed, so the test below covers bad JSON and wrong types alike. The buffer is
          // emptied because read() reuses it.
          Json reply = Json::parse(beast::buffers_to_string(c->buffer.data()), nullptr, false);
          c->buffer.consume(c->buffer.size());
          if (!reply.is_object())
            return opened(c, RoomResult::ConnectionError, Json(),
                          "the answer of " + where() + " is not a JSON object");
          // An answer without a result counts as ConnectionError, but since reply is not null,
          // opened() does not retry it.
          opened(c, static_cast<int>(num(reply, "result", RoomResult::ConnectionError)), reply);
        });
      });
    });
  }

  // The opening of c ended with result (reply is the server's, when it
  // answered; why says what failed before that).
  void opened(const std::shared_ptr<Conn>& c, int result, const Json& reply, std::string why = {}) {
    // Each attempt ends here, whether it succeeded, failed or timed out. It either opens the
    // channel, schedules another recovery try or reports the failure.
    deadline.cancel();
    if (why.empty() && !reply.is_null())
      why = "the room server at " + where() + " answered result " + std::to_string(result);
    // Read before anything below changes the state. Success in answer to a recovery, or Recovered
    // in answer to a connect, is not good, and is reported as ConnectionError further down.
    const bool recovering = state == State::Recovering;
    const bool good = result == (recovering ? RoomResult::Recovered : RoomResult::Success);
    if (!good) {
      drop();
      // A recovery that could not reach the server tries again within the allowance.
      if (recovering && result == RoomResult::ConnectionError && reply.is_null() &&
          Clock::now() + o.retryInterval < lostAt + std::chrono::seconds(granted)) {
        // The allowance runs from lostAt, not from this try. With 60 s granted and a 5 s interval,
        // a failure 54 s after the loss is tried again and one at 55 s is not. A refusal by the
        // server itself is final. The listeners hear nothing of the tries in between.
        state = State::Recovering;
        retry.expires_after(o.retryInterval);
        retry.async_wait([this](boost::system::error_code ec) {
          if (!ec && state == State::Recovering) open(true);
        });
        return;
      }
      state = State::Idle;
      if (recovering || result != RoomResult::Success) resetChannel();
      return connectDone(result == RoomResult::Success || result == RoomResult::Recovered
                             ? RoomResult::ConnectionError
                             : result,
                         std::move(why));
    }
    c->writing = false;
    if (recovering) {
      // The server has our frames up to "received": the rest goes again.
      std::int64_t theirs = num(reply, "received", 0);
      while (!kept.empty() && kept.front().first <= theirs) kept.pop_front();
      written = theirs;
    } else {
      resetChannel();
      session = 0;
      auto id = str(reply, "session");
      try {
        // stoll throws when the id is missing, not a number or too large. Session 0 means there is
        // none: lost() then offers no recovery and recoverConnection() answers BadRequest.
        session = std::stoll(id);
      } catch (...) {
        session = 0;
      }
      // The server's figure decides, not the one asked for; when it is absent, a loss ends the
      // session at once.
      granted = static_cast<int>(num(reply, "recovery", 0));
    }
    // The order matters: flush() sends only once the state is Open, and the connect result is
    // queued before reading starts, so listeners hear of it ahead of any frame.
    state = State::Open;
    connectDone(result);
    read(c);
    flush();
  }

  // Restarts the numbering at 1 in both directions. Frames still waiting are discarded without a
  // callback. The session number is left alone, so a caller that wants it gone clears it as well.
  void resetChannel() {
    nextSeq = 1;
    kept.clear();
    control.clear();
    written = 0;
    lastIn = 0;
    unackedIn = 0;
  }

  // ---- the channel
  void read(const std::shared_ptr<Conn>& c) {
    // One read is pending at a time; the handler starts the next after its frame is handled, which
    // keeps frames in order. The frame is copied out first so that the buffer is empty for that
    // read.
    c->with([&](auto& ws) {
      ws.async_read(c->buffer, [this, c](beast::error_code ec, std::size_t) {
        if (c != conn) return;
        if (ec) return lost(c, ec);
        std::string frame = beast::buffers_to_string(c->buffer.data());
        c->buffer.consume(c->buffer.size());
        if (!onFrame(frame)) {
          // The server broke the protocol: start over as after a loss.
          beast::error_code ignored;
          c->tcp().socket().close(ignored);
          return lost(c, ws::error::closed);
        }
        if (c == conn && state != State::Idle) read(c);
      });
    });
  }

  void lost(const std::shared_ptr<Conn>& c, beast::error_code ec) {
    // A close frame with a code other than "going away" means the server ended the session on
    // purpose, so recovery is not offered. A broken socket, code 1001 or a protocol error found by
    // read() leaves the session recoverable.
    const bool meant = ec == ws::error::closed && c->reason().code != ws::close_code::going_away &&
                       c->reason().code != ws::close_code::none;
    const std::string why =
        "the connection to " + where() + " was lost: " +
        (meant ? std::string(c->reason().reason.data(), c->reason().reason.size()) : ec.message());
    drop();
    ackTimer.cancel();
    // After our own disconnect the end of the connection is the expected outcome, whatever the
    // error was.
    if (state == State::Closing) {
      state = State::Idle;
      resetChannel();
      return disconnectDone(RoomResult::Success);
    }
    if (state != State::Open) return;
    // The client does not reconnect by itself: it reports LostRecoverable and waits for
    // recoverConnection(). The allowance starts now, and operations called meanwhile are queued
    // for the recovered channel.
    if (granted > 0 && session != 0 && !meant) {
      state = State::Lost;
      lostAt = Clock::now();
      return connectDone(RoomResult::LostRecoverable, why);
    }
    state = State::Idle;
    resetChannel();
    connectDone(RoomResult::ConnectionError, why);
  }

  // Handles one frame from the server; false when it breaks the protocol.
  bool onFrame(const std::string& frame) {
    Json j = Json::parse(frame, nullptr, false);
    if (!j.is_object()) return false;
    std::string op = str(j, "op");
    // An ack, or any numbered frame, may acknowledge our frames.
    if (j.contains("received")) {
      // Acknowledgements are cumulative: "received" 9 releases every kept frame up to 9. A
      // negative or non-integer value breaks the protocol.
      std::int64_t received = num(j, "received", -1);
      if (received < 0) return false;
      while (!kept.empty() && kept.front().first <= received) kept.pop_front();
    }
    if (op == "ack") return j.contains("received");
    if (op == "disconnect") {
      // The server ends the session; the close follows.
      return true;
    }
    std::int64_t seq = num(j, "seq", 0);
    if (seq <= 0) return false;
    if (seq <= lastIn) return true;  // sent again after a recovery; already handled
    // A gap means a frame went missing, which must not happen on an intact channel. With lastIn 7,
    // frame 7 is skipped as a repeat, 8 is handled, and 9 makes read() close the connection.
    if (seq != lastIn + 1) return false;
    lastIn = seq;
    dispatch(op, j);
    // Frames are acknowledged in groups. With ackEvery 8, the eighth is acknowledged at once;
    // after only three, the timer does it. Later frames do not restart a running timer, so a
    // steady trickle cannot postpone the acknowledgement.
    if (++unackedIn >= o.ackEvery) {
      sendAck();
    } else if (!ackArmed) {
      ackArmed = true;
      ackTimer.expires_after(o.ackDelay);
      ackTimer.async_wait([this](boost::system::error_code ec) {
        ackArmed = false;
        if (!ec && unackedIn > 0) sendAck();
      });
    }
    return true;
  }

  // One ack covers everything up to lastIn. It has no number and is not kept, so it is not itself
  // acknowledged.
  void sendAck() {
    unackedIn = 0;
    Json j;
    j["op"] = "ack";
    j["received"] = lastIn;
    control.push_back(text(j));
    flush();
  }

  // Turns a numbered frame into a listener call on the main loop. An unknown op is passed over,
  // yet it still counts as received and is acknowledged. A missing result reads as BadRequest.
  void dispatch(const std::string& op, const Json& j) {
    const int result = static_cast<int>(num(j, "result", RoomResult::BadRequest));
    const std::string room = str(j, "roomId");
    // fn runs later on the main loop, when j and the locals here are gone, so the lambdas handed
    // to it capture copies.
    auto to = [this, &op](std::function<void(RoomListener&)> fn) {
      deliver("room " + op, [fn = std::move(fn)](RoomClient& c) { c.notify(fn); });
    };
    if (result == RoomResult::Redirect &&
        (op == "joinOrCreate" || op == "joinRoom" || op == "joinRoomWithProperties")) {
      // The room is on another node: whoever follows redirects hears of it.
      RoomRedirect there;
      there.op = op;
      there.roomId = room;
      there.pass = str(j, "pass");
      auto c = j.find("created");
      there.created = c != j.end() && c->is_boolean() && c->get<bool>();
      const std::string address = str(j, "address");
      // The last colon splits host and port, since an IPv6 host contains colons itself; its square
      // brackets are removed below.
      const auto colon = address.rfind(':');
      if (colon != std::string::npos && colon > 0) {
        there.host = address.substr(0, colon);
        if (there.host.size() > 2 && there.host.front() == '[' && there.host.back() == ']')
          there.host = there.host.substr(1, there.host.size() - 2);
        try {
          std::size_t used = 0;
          there.port = std::stoi(address.substr(colon + 1), &used);
          // stoi stops at the first character that is not a digit, so the count is compared with
          // the length. "game2:7000x" uses 4 of 5 characters and gives port 0, which counts as no
          // node.
          if (used != address.size() - colon - 1) there.port = 0;
        } catch (...) {
          there.port = 0;
        }
      }
      if (there.port > 0 && there.port < 65536 && !there.pass.empty())
        return to([there](RoomListener& l) { l.onRoomRedirect(there); });
      // A redirect that names no node is a failed join.
      if (op == "joinOrCreate")
        return to(
            [room](RoomListener& l) { l.onJoinOrCreateDone(RoomResult::BadRequest, room, false); });
      return to([room](RoomListener& l) { l.onJoinRoomDone(RoomResult::BadRequest, room); });
    }
    if (op == "chat") {
      if (j.contains("result")) return;  // a refused chat: nothing listens for it
      to([s = str(j, "sender"), m = str(j, "message")](RoomListener& l) {
        l.onChatReceived(s, m);
      });
    } else if (op == "createRoom") {
      to([result, room](RoomListener& l) { l.onCreateRoomDone(result, room); });
    } else if (op == "joinOrCreate") {
      auto c = j.find("created");
      const bool created = c != j.end() && c->is_boolean() && c->get<bool>();
      to([result, room, created](RoomListener& l) { l.onJoinOrCreateDone(result, room, created); });
    } else if (op == "joinRoom" || op == "joinRoomWithProperties") {
      to([result, room](RoomListener& l) { l.onJoinRoomDone(result, room); });
    } else if (op == "subscribeRoom") {
      to([result, room](RoomListener& l) { l.onSubscribeRoomDone(result, room); });
    } else if (op == "getLiveRoomInfo") {
      LiveRoomInfo info;
      // Wrongly typed parts are skipped one by one, so the listener gets whatever could be read,
      // down to an empty info.
      if (auto r = j.find("room"); r != j.end() && r->is_object()) {
        info.roomId = str(*r, "id");
        info.name = str(*r, "name");
        info.owner = str(*r, "owner");
        info.maxUsers = static_cast<int>(num(*r, "maxUsers", 0));
        if (auto p = r->find("properties"); p != r->end() && p->is_object())
          for (const auto& [k, v] : p->items())
            if (v.is_string()) info.properties[k] = v.get<std::string>();
        if (auto u = r->find("users"); u != r->end() && u->is_array())
          for (const auto& name : *u)
            if (name.is_string()) info.joinedUsers.push_back(name.get<std::string>());
      }
      to([result, info](RoomListener& l) { l.onLiveRoomInfo(result, info); });
    } else if (op == "userPaused") {
      to([u = str(j, "user")](RoomListener& l) { l.onUserPaused(u); });
    } else if (op == "userResumed") {
      to([u = str(j, "user")](RoomListener& l) { l.onUserResumed(u); });
    } else if (op == "userJoined") {
      to([room, u = str(j, "user")](RoomListener& l) { l.onUserJoinedRoom(room, u); });
    } else if (op == "userLeft") {
      to([room, u = str(j, "user")](RoomListener& l) { l.onUserLeftRoom(room, u); });
    }
  }

  // Queues a numbered frame; false when too many wait for acknowledgement.
  bool send(Json j) {
    if (kept.size() >= o.maxUnacknowledged) return false;
    Json framed;
    framed["seq"] = nextSeq;
    // The number was set first and the ordered JSON keeps that order, so "seq" leads the frame.
    // The values are moved out of j, which is a copy of our own.
    for (auto& [k, v] : j.items()) framed[k] = std::move(v);
    kept.emplace_back(nextSeq++, text(framed));
    flush();
    return true;
  }

  // Starts the next write if none is running; Beast allows one at a time. The completion handler
  // calls back here, so one call empties the queue. While the connection is lost it does nothing
  // and the frames stay queued.
  void flush() {
    if (state != State::Open && state != State::Closing) return;
    auto c = conn;
    if (!c || c->writing) return;
    // Acks go ahead of numbered frames, so a long queue of our own does not delay them.
    if (!control.empty()) {
      c->out = std::move(control.front());
      control.pop_front();
    } else {
      auto it = kept.begin();
      while (it != kept.end() && it->first <= written) ++it;
      if (it == kept.end()) return;
      c->out = it->second;
      written = it->first;
    }
    c->writing = true;
    c->with([&](auto& ws) {
      ws.async_write(asio::buffer(c->out), [this, c](beast::error_code ec, std::size_t) {
        c->writing = false;
        if (c != conn || ec) return;  // the read side reports the loss
        flush();
      });
    });
  }

  // An operation from the main loop with a callback: failed at once (5)
  // without a session, else queued.
  void operation(Json j, std::function<void(RoomClient&)> failed) {
    // Opening is not accepted, so callers must wait for the connect result before joining or
    // creating a room. During a loss the operation is queued and goes out after the recovery.
    const bool channel = state == State::Open || state == State::Lost || state == State::Recovering;
    if (!channel || !send(std::move(j))) deliver("room operation refused", std::move(failed));
  }

  RoomClientOptions o;
  Deliver deliver;
  // With o.tls, unless tlsError says why not; it outlives every stream on io.
  std::unique_ptr<ssl::context> tls;
  std::string tlsError;
  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work;
  asio::steady_timer retry, ackTimer, deadline;
  std::thread thread;

  // network thread only
  std::string appKey, host, user, auth;
  // recovery is the allowance to ask for and granted the one in force for the session, both in
  // seconds.
  int port = 0, recovery = 0, granted = 0;
  State state = State::Idle;
  std::shared_ptr<Conn> conn;
  std::int64_t session = 0;
  // nextSeq numbers our next frame, written is the last of ours handed to the socket, and lastIn
  // is the last server frame handled. written is set when a write starts, so after a loss it is
  // corrected from the server's count.
  std::int64_t nextSeq = 1, written = 0, lastIn = 0;
  std::deque<std::pair<std::int64_t, std::string>> kept;  // sent, not yet acknowledged
  std::deque<std::string> control;
  std::size_t unackedIn = 0;
  bool ackArmed = false;
  // Start of the recovery allowance, set by lost() or by a recovery asked for in Idle.
  Clock::time_point lostAt{};
};

RoomClient::RoomClient(MainLoopQueue& queue, RoomClientOptions options) : queue_(queue) {
  // A result may still be in the queue when the client is destroyed. The weak pointer lets that
  // item notice and do nothing; without it the item would use a dangling this.
  std::weak_ptr<void> alive = anchor();
  net_ = std::make_unique<Net>(
      options, [this, alive](std::string label, std::function<void(RoomClient&)> fn) {
        queue_.post(std::move(label), [this, alive, fn = std::move(fn)] {
          if (!alive.expired()) fn(*this);
        });
      });
}

RoomClient::~RoomClient() = default;

// The values are set on the network thread, in call order, so a connect() made right after sees
// them. A change does not affect a connection already open; the next open() uses it.
void RoomClient::initialize(const std::string& appKey, const std::string& host, int port) {
  initialized_ = true;
  net_->post([n = net_.get(), appKey, host, port] {
    n->appKey = appKey;
    n->host = host;
    n->port = port;
  });
}

void RoomClient::setRecoveryAllowance(int seconds) {
  // Negative values become 0, which asks for no recovery. The figure goes out with the next
  // connect, so a session already granted keeps its own.
  net_->post([n = net_.get(), seconds] { n->recovery = seconds < 0 ? 0 : seconds; });
}

void RoomClient::connect(const std::string& userName, const std::string& authData) {
  net_->post([n = net_.get(), userName, authData] {
    n->user = userName;
    n->auth = authData;
    // Starts afresh from any state: a waiting retry, the old session and its unsent frames are
    // given up, and open() drops the old connection. No disconnect is reported for it.
    n->retry.cancel();
    n->resetChannel();
    n->session = 0;
    n->open(false);
  });
}

void RoomClient::recoverConnection() {
  net_->post([n = net_.get()] {
    using S = Net::State;
    // Closing is ignored so that a recovery cannot undo a disconnect in progress, and a running
    // attempt is not started over. An open channel answers Recovered at once.
    if (n->state == S::Recovering || n->state == S::Opening || n->state == S::Closing) return;
    if (n->state == S::Open) return n->connectDone(RoomResult::Recovered);
    if (n->session == 0) return n->connectDone(RoomResult::BadRequest);
    if (n->state == S::Idle) {
      // Asked after the client gave up: one more round, within the allowance.
      n->lostAt = Clock::now();
      if (n->granted <= 0) n->granted = n->recovery;
    }
    // From Lost, lostAt still holds the time of the loss, so a late call has only the rest of the
    // allowance for its retries.
    n->open(true);
  });
}

void RoomClient::recoverConnectionWithSession(std::int64_t sessionId, const std::string& user) {
  net_->post([n = net_.get(), sessionId, user] {
    // Ignored while a connection is open or being made, so the session in use is not swapped. With
    // the same id the numbering and kept frames stay; another session's must not be mixed in. The
    // recovery posted below runs after this.
    if (n->state != Net::State::Idle && n->state != Net::State::Lost) return;
    if (n->session != sessionId) n->resetChannel();
    n->session = sessionId;
    if (!user.empty()) n->user = user;
  });
  recoverConnection();
}

// Like the other room operations, it builds the frame on the network thread and passes a fallback
// that reports ConnectionError through the usual callback, so a caller gets an answer even when
// nothing was sent.
void RoomClient::joinRoomWithProperties(const RoomProperties& p) {
  net_->post([n = net_.get(), p] {
    Json j;
    j["op"] = "joinRoomWithProperties";
    j["properties"] = props(p);
    n->operation(std::move(j), [](RoomClient& c) {
      c.notify([](RoomListener& l) { l.onJoinRoomDone(RoomResult::ConnectionError, ""); });
    });
  });
}

void RoomClient::createRoom(const std::string& name, const std::string& owner, int maxUsers,
                            const RoomProperties& p) {
  net_->post([n = net_.get(), name, owner, maxUsers, p] {
    Json j;
    j["op"] = "createRoom";
    j["name"] = name;
    j["owner"] = owner;
    j["maxUsers"] = maxUsers;
    j["properties"] = props(p);
    n->operation(std::move(j), [](RoomClient& c) {
      c.notify([](RoomListener& l) { l.onCreateRoomDone(RoomResult::ConnectionError, ""); });
    });
  });
}

void RoomClient::joinOrCreateRoom(const std::string& name, const std::string& owner, int maxUsers,
                                  const RoomProperties& p) {
  net_->post([n = net_.get(), name, owner, maxUsers, p] {
    Json j;
    j["op"] = "joinOrCreate";
    j["name"] = name;
    j["owner"] = owner;
    j["maxUsers"] = maxUsers;
    j["properties"] = props(p);
    n->operation(std::move(j), [](RoomClient& c) {
      c.notify(
          [](RoomListener& l) { l.onJoinOrCreateDone(RoomResult::ConnectionError, "", false); });
    });
  });
}

void RoomClient::joinRoom(const std::string& roomId) {
  joinRoomWithPass(roomId, "");
}

void RoomClient::joinRoomWithPass(const std::string& roomId, const std::string& pass) {
  net_->post([n = net_.get(), roomId, pass] {
    Json j;
    j["op"] = "joinRoom";
    j["roomId"] = roomId;
    // The key is left out when there is no pass, so joinRoom() sends a plain join. After a
    // redirect, the pass from RoomRedirect goes here.
    if (!pass.empty()) j["pass"] = pass;
    n->operation(std::move(j), [roomId](RoomClient& c) {
      c.notify([&](RoomListener& l) { l.onJoinRoomDone(RoomResult::ConnectionError, roomId); });
    });
  });
}

void RoomClient::subscribeRoom(const std::string& roomId) {
  net_->post([n = net_.get(), roomId] {
    Json j;
    j["op"] = "subscribeRoom";
    j["roomId"] = roomId;
    n->operation(std::move(j), [roomId](RoomClient& c) {
      c.notify(
          [&](RoomListener& l) { l.onSubscribeRoomDone(RoomResult::ConnectionError, roomId); });
    });
  });
}

void RoomClient::getLiveRoomInfo(const std::string& roomId) {
  net_->post([n = net_.get(), roomId] {
    Json j;
    j["op"] = "getLiveRoomInfo";
    j["roomId"] = roomId;
    n->operation(std::move(j), [roomId](RoomClient& c) {
      LiveRoomInfo info;
      // On refusal only the room id is filled in, so the listener can tell which query failed.
      info.roomId = roomId;
      c.notify([&](RoomListener& l) { l.onLiveRoomInfo(RoomResult::ConnectionError, info); });
    });
  });
}

void RoomClient::sendChat(const std::string& message) {
  net_->post([n = net_.get(), message] {
    using S = Net::State;
    // Chat has no callback: without a session, or with too many frames unacknowledged, the message
    // is dropped silently. During a loss it is queued like the operations.
    if (n->state != S::Open && n->state != S::Lost && n->state != S::Recovering) return;
    Json j;
    j["op"] = "chat";
    j["message"] = message;
    n->send(std::move(j));
  });
}

void RoomClient::disconnect() {
  net_->post([n = net_.get()] {
    using S = Net::State;
    n->retry.cancel();
    if (n->state == S::Open) {
      Json j;
      j["op"] = "disconnect";
      // The disconnect frame is numbered, so it goes out after the frames queued before it. The
      // server's close then arrives in lost(), which reports the result. If the queue is full, the
      // connection is dropped directly below.
      if (n->send(std::move(j))) {
        n->state = S::Closing;
        // The server closes after its answer; a silent one is closed on.
        n->deadline.expires_after(n->o.connectTimeout);
        // Reuses the connect deadline, which is free once the channel is open. lost() cancels it
        // through drop(), and the state check covers a handler that was already on its way.
        n->deadline.async_wait([n](boost::system::error_code ec) {
          if (ec || n->state != S::Closing) return;
          n->drop();
          n->state = S::Idle;
          n->resetChannel();
          n->disconnectDone(RoomResult::Success);
        });
        return;
      }
    }
    // A second call while closing adds nothing; the first one's report is still to come.
    if (n->state == S::Closing) return;
    // Noted before the state changes. An attempt cut short gets its connect result first and then
    // the disconnect result, so a caller waiting on either one is answered.
    const bool opening = n->state == S::Opening || n->state == S::Recovering;
    n->drop();
    n->state = S::Idle;
    n->resetChannel();
    n->session = 0;
    if (opening) n->connectDone(RoomResult::ConnectionError, "disconnected while connecting");
    n->disconnectDone(RoomResult::Success);
  });
}

}  // namespace zv::net
