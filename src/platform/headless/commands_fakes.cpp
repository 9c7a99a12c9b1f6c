// Script commands: scripted backend and room server.
#include "platform/headless/command_support.h"

namespace zv {

using namespace commands;

// Both handlers ask the host for its fake on every call, and a null one becomes an error before
// any operation is looked at. Operations that answer with data return it; the others return
// nullopt, which run reports as ok.
void CommandRunner::addFakeCommands() {
  group("scripted backend and room server");
  add("http", "http reply TAG JSON | fail TAG TEXT | requests   scripted backend",
      [this](const Call& c) -> std::optional<OJ> {
        // Guarantees that words[0] exists before it is read below.
        need(c, 1, "http reply TAG JSON | http fail TAG TEXT | http requests");
        FakeHttp* h = host_.scriptHttp();
        if (!h) throw CommandError("http scripting is off: a real backend is in use");
        const std::string& op = c.words[0];
        if (op == "requests") {
          OJ a = OJ::array();
          for (auto& r : h->takeRequests())
            a.push_back(OJ{{"id", r.id},
                           {"method", r.method},
                           {"url", r.url},
                           {"tag", r.tag},
                           {"fields", fieldsJson(r.fields)}});
          return OJ{{"requests", a}};
        }
        // Checked only now because requests takes no tag. An unknown operation without a second
        // word therefore gets this usage message, not the error at the end.
        need(c, 2, "http reply TAG JSON | http fail TAG TEXT");
        if (op == "reply") {
          // The body is taken from the typed text, since words would have split JSON at its
          // spaces. If it is left out, the reply is an empty string.
          h->reply(c.words[1], c.restAfter(2));
          return std::nullopt;
        }
        if (op == "fail") {
          h->fail(c.words[1], c.restAfter(2));
          return std::nullopt;
        }
        throw CommandError("unknown http operation \"" + op + "\"");
      });
  add("room",
      "room result OP CODE [ARG] | recv SENDER JSON | paused USER | resumed USER | calls | sent",
      [this](const Call& c) -> std::optional<OJ> {
        need(c, 1, "room result|recv|paused|resumed|calls|sent ...");
        FakeRoomService* r = host_.scriptRoom();
        if (!r) throw CommandError("room scripting is off: a real room server is in use");
        const std::string& op = c.words[0];
        if (op == "calls") return OJ{{"calls", list(r->takeCalls())}};
        if (op == "sent") {
          OJ a = OJ::array();
          for (auto& s : r->takeSent()) {
            // Parsing with exceptions off marks bad text as discarded, so a message that is not
            // JSON is listed as a plain string and the rest still appear.
            auto j = OJ::parse(s, nullptr, false);
            a.push_back(j.is_discarded() ? OJ(s) : j);
          }
          return OJ{{"sent", a}};
        }
        if (op == "result") {
          // ARG is optional: with three words, restAfter(3) passes an empty string.
          need(c, 3, "room result OPERATION CODE [ARG]");
          auto code = parseInt32(c.words[2]);
          // Stops before the fake is called, so a bad code delivers no result.
          if (!code) throw CommandError("CODE must be an integer");
          // Error converts to true on failure; rethrowing its message makes a refused result show
          // up as this line's error.
          if (auto err = r->result(c.words[1], *code, c.restAfter(3)))
            throw CommandError(err.message());
          return std::nullopt;
        }
        // The operations left all read words[1], so one check covers them.
        need(c, 2, "room recv SENDER JSON | room paused USER | room resumed USER");
        if (op == "recv") {
          // As with http reply, the message keeps its spacing and may be empty.
          r->receive(c.words[1], c.restAfter(2));
          return std::nullopt;
        }
        if (op == "paused") {
          r->paused(c.words[1]);
          return std::nullopt;
        }
        if (op == "resumed") {
          r->resumed(c.words[1]);
          return std::nullopt;
        }
        throw CommandError("unknown room operation \"" + op + "\"");
      });
}

}  // namespace zv
