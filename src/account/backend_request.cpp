/*
 * Builds the tagged form posts and sorts each HTTP response into one of four kinds before the
 * caller's handler sees it. Handlers switch on the kind and call row() for the record, which
 * throws when the reply has none.
 */
#include "account/backend_request.h"

#include "app/player_details.h"
#include "platform/engine.h"

namespace zv::account {

std::size_t BackendReply::rows() const {
  // Also protects row(): with 0 rows each index is refused there, so body["data"] is never read
  // from a body that lacks it.
  if (!body.is_object() || !body.contains("data") || !body["data"].is_array()) return 0;
  return body["data"].size();
}

WireReader BackendReply::row(std::size_t i) const {
  if (i >= rows()) throw WireError("the reply holds no record " + std::to_string(i));
  const Json& r = body["data"][i];
  if (!r.is_object()) throw WireError("record " + std::to_string(i) + " is not an object");
  return WireReader::of(r);
}

BackendReply readReply(const HttpResponse& response) {
  BackendReply r;
  if (!response.ok) {
    r.kind = BackendReply::Kind::Transport;
    r.error =
        response.error.empty() ? "HTTP status " + std::to_string(response.status) : response.error;
    return r;
  }
  // With exceptions turned off, malformed text gives a discarded value, which is not an object and
  // so ends up as NotJson.
  Json body = Json::parse(response.body, nullptr, false);
  if (!body.is_object()) {
    r.kind = BackendReply::Kind::NotJson;
    return r;
  }
  r.message = body.contains("message") ? WireReader::asText(body["message"]) : "";
  // The type is tested first because get<std::string>() throws on a number. A status of 200 or
  // "ok" therefore counts as Refused.
  const bool ok = body.contains("status") && body["status"].is_string() &&
                  body["status"].get<std::string>() == "OK";
  r.kind = ok ? BackendReply::Kind::Ok : BackendReply::Kind::Refused;
  r.body = std::move(body);
  return r;
}

void postRequest(Component& owner, const std::string& url, const std::string& tag,
                 const FormFields& fields, ReplyHandler done) {
  FormFields form{{"TAG", tag}};
  form.insert(form.end(), fields.begin(), fields.end());
  if (tag != "LOGIN" && tag != "SIGNUP")
    form.push_back({"token", owner.prefs().getString(app::PlayerDetails::PLAYER_TOKEN)});
  // The request is owned by the component, so the callback never outlives it.
  owner.own(owner.engine().http().postForm(
      url, form, [done = std::move(done)](const HttpResponse& r) { done(readReply(r)); }));
}

}  // namespace zv::account
