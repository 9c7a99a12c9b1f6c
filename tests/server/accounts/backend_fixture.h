#pragma once
// A backend over a fresh database with the cheapest hash, a small hashing
// pool and the limits off unless a test turns them on.
#include <gtest/gtest.h>

#include "server/accounts/backend.h"
#include "test_support.h"

namespace zv::server {

using testing::call;
using testing::field;
using testing::form;

class BackendTest : public ::testing::Test {
 protected:
  explicit BackendTest(RateLimits limits = noLimits())
      : store_(Store::fileIn(tmp_.path() / "backend")),
        pool_(2, 16),
        backend_(store_, pool_, options(limits)) {}
  ~BackendTest() override { pool_.stop(); }

  static RateLimits noLimits() {
    RateLimits l;
    l.perAccount.freeTries = 0;
    l.perAddress.freeTries = 0;
    l.signupsPerAddress = 0;
    return l;
  }
  // The cheapest hash, and the fixture's clock, which tests step.
  BackendOptions options(const RateLimits& limits) {
    BackendOptions o;
    o.hashCost = kTestHashCost;
    o.limits = limits;
    o.clock = [this] { return now_; };
    return o;
  }

  Json signup(const std::string& mobile, const std::string& password = "secret",
              const std::string& referral = "") {
    return call(backend_, form({{"TAG", "SIGNUP"},
                                {"name", "Player " + mobile},
                                {"mobile", mobile},
                                {"password", password},
                                {"refralCode", referral},
                                {"picture", "4"}}));
  }
  Json login(const std::string& mobile, const std::string& password = "secret") {
    return call(backend_, form({{"TAG", "LOGIN"}, {"username", mobile}, {"password", password}}));
  }
  Json getCoin(const std::string& username, const std::string& token) {
    return call(backend_, form({{"TAG", "GET_COIN"}, {"username", username}, {"token", token}}));
  }

  Clock::time_point now_ = Clock::time_point() + std::chrono::hours(1);  // set before backend_
  testing::TempDir tmp_;  // the database's folder, gone after the store
  Store store_;
  HashPool pool_;
  Backend backend_;
};

}  // namespace zv::server
