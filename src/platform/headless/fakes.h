#pragma once
// Headless stand-ins for the device, audio, HTTP and room services. Each records
// what the application asked of it; HTTP and room replies are scripted by tests
// and the driver, and delivered on the main loop like the real ones.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/device.h"
#include "platform/error.h"
#include "platform/http.h"
#include "platform/journal.h"
#include "platform/main_loop_queue.h"
#include "platform/room_service.h"

namespace zv {

class HeadlessDevice : public DeviceServices {
 public:
  explicit HeadlessDevice(Journal& j) : journal_(j) {}
  void toast(const std::string& text) override { journal_.record("toast", text); }
  void share(const std::string& text) override { journal_.record("share", text); }
  void openUrl(const std::string& url) override { journal_.record("opened", url); }
  void vibrate() override { journal_.record("vibrate", "vibrate"); }
  bool internetReachable() override { return reachable; }
  void setOrientation(Orientation o) override {
    journal_.record("device", o == Orientation::Portrait ? "portrait" : "landscape");
  }
  void setSleepTimeout(int s) override { journal_.record("device", "sleep " + std::to_string(s)); }
  std::string appVersion() override { return version; }
  void showKeyboard(bool v) override {
    journal_.record("device", v ? "keyboard on" : "keyboard off");
  }
  void quit() override {
    quit_ = true;
    journal_.record("device", "quit");
  }
  bool quitRequested() const override { return quit_; }

  bool reachable = true;
  std::string version = "1.0";

 private:
  Journal& journal_;
  bool quit_ = false;
};

class HeadlessAudio : public Audio {
 public:
  explicit HeadlessAudio(Journal& j) : journal_(j) {}
  void play(const std::string& player, const std::string& clip, float volume, bool loop) override;
  void stop(const std::string& player) override;
  void setVolume(const std::string& player, float volume) override;
  bool isPlaying(const std::string& player) const override;

 private:
  Journal& journal_;
  std::map<std::string, bool> playing_;  // looping players stay playing until stopped
};

class FakeHttp : public HttpClient {
 public:
  struct Request {
    HttpRequestId id;
    std::string method;  // "POST" or "GET"
    std::string url;
    std::string tag;  // form field "TAG", or "PICTURE" for a GET
    FormFields fields;
    bool answered = false;
  };

  // Replies are delivered through queue, on the main loop.
  explicit FakeHttp(MainLoopQueue& queue) : queue_(queue) {}

  // The oldest unanswered request with tag gets this reply; if none is waiting,
  // the next request with that tag does.
  void reply(const std::string& tag, const std::string& body);
  void fail(const std::string& tag, const std::string& error);
  // Requests made since the last call.
  std::vector<Request> takeRequests();
  // Requests still waiting for a scripted reply (cancelled ones are gone).
  std::size_t pendingCount() const;

 private:
  void begin(const HttpRequest& request) override;
  void abandon(HttpRequestId id) override;
  bool answer(const std::string& tag, const HttpResponse& resp);
  void deliver(HttpRequestId id, HttpResponse resp);

  MainLoopQueue& queue_;
  std::vector<Request> log_;
  std::vector<Request> waiting_;
  std::map<std::string, std::deque<HttpResponse>> scripted_;
};

class FakeRoomService : public RoomService {
 public:
  // Callbacks are delivered through queue, on the main loop.
  explicit FakeRoomService(MainLoopQueue& queue) : queue_(queue) {}

  void initialize(const std::string& appKey, const std::string& host, int port) override;
  bool initialized() const override { return initialized_; }
  void setRecoveryAllowance(int seconds) override;
  void connect(const std::string& userName, const std::string& authData) override;
  void recoverConnection() override;
  void recoverConnectionWithSession(std::int64_t sessionId, const std::string& user) override;
  void joinRoomWithProperties(const RoomProperties& props) override;
  void createRoom(const std::string& name, const std::string& owner, int maxUsers,
                  const RoomProperties& props) override;
  void joinOrCreateRoom(const std::string& name, const std::string& owner, int maxUsers,
                        const RoomProperties& props) override;
  void joinRoom(const std::string& roomId) override;
  void joinRoomWithPass(const std::string& roomId, const std::string& pass) override;
  void subscribeRoom(const std::string& roomId) override;
  void getLiveRoomInfo(const std::string& roomId) override;
  void sendChat(const std::string& message) override;
  void disconnect() override;
  std::int64_t sessionId() const override { return sessionId_; }

  // Scripting: queue a callback for the next update. op is one of connect,
  // disconnect, create, join, joinorcreate, subscribe, liveinfo; arg is the
  // room id (create, join, subscribe; joinorcreate: the id, then " created"
  // when the server made the room), the session id (connect), or a JSON
  // object for liveinfo ({"roomId":..,"properties":{..},"users":[..]}), or
  // "OP ROOM_ID HOST:PORT PASS [created]" for redirect (code unused).
  // Returns an error text.
  Error result(const std::string& op, int code, const std::string& arg);
  void receive(const std::string& sender, const std::string& message);
  void paused(const std::string& user);
  void resumed(const std::string& user);
  std::vector<std::string> takeCalls();
  std::vector<std::string> takeSent();

 private:
  struct Event {
    std::string kind;
    int code = 0;
    std::string a, b;
    LiveRoomInfo info;
    RoomRedirect redirect;
  };
  void call(std::string text) { calls_.push_back(std::move(text)); }
  void deliver(Event e);

  MainLoopQueue& queue_;
  bool initialized_ = false;
  std::int64_t sessionId_ = 0;
  std::vector<std::string> calls_;
  std::vector<std::string> sent_;
};

}  // namespace zv
