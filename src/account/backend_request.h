#pragma once
// Backend requests and replies, shared by the account and the Ludo backend:
// URL-encoded form posts with "TAG" first, answered by the envelope
// {"status", "message", "data"}.
//
// A request belongs to the component that sends it: when the component goes
// (its screen closed), the request is cancelled and its reply never handled.
// Every request but "LOGIN" and "SIGNUP" carries "token", the stored session
// token, since the backends refuse an account request without it.
//
// Reading a reply:
//  - Transport: no reply, or not a 2xx status; `error` holds the platform's text.
//  - NotJson: the body is not a JSON object (an empty body included).
//  - Refused: "status" is anything but exactly "OK".
//  - Ok: row(0) is the record; values are read as text whatever their JSON type.
#include <cstddef>
#include <functional>
#include <string>

#include "platform/component.h"
#include "platform/http.h"
#include "platform/json_wire.h"

namespace zv::account {

struct BackendReply {
  enum class Kind { Transport, NotJson, Refused, Ok };
  Kind kind = Kind::Transport;
  std::string error;    // Transport: what went wrong
  std::string message;  // "message" as text, "" when missing
  Json body;            // the whole reply object (NotJson: null)

  bool ok() const { return kind == Kind::Ok; }
  // Elements of "data" (0 when it is missing or not an array).
  std::size_t rows() const;
  // Element i of "data"; throws WireError when there is none or it is not an object.
  WireReader row(std::size_t i = 0) const;
};

BackendReply readReply(const HttpResponse& response);

using ReplyHandler = std::function<void(const BackendReply&)>;

// Posts "TAG" = tag, then fields in order (then "token") to url for owner.
void postRequest(Component& owner, const std::string& url, const std::string& tag,
                 const FormFields& fields, ReplyHandler done);

}  // namespace zv::account
