/*
 * Pins down how Event treats its list of handlers: the order of calls, duplicates, removal and
 * changes made while a raise is running. Listener methods write their name and value to the shared
 * list order, and the tests compare that list with the expected calls. Since order is a global,
 * the fixture clears it before each test, and tests that raise twice clear it in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/event.h"

namespace zv::test {
namespace {

std::vector<std::string> order;

// A handler is an object plus one of its methods. ev and other are needed only by the two methods
// that change the event from inside a raise; the plain listeners leave them null.
struct Listener {
  std::string name;
  Event<int>* ev = nullptr;
  Listener* other = nullptr;
  void hit(int v) { order.push_back(name + ":" + std::to_string(v)); }
  // Logs before it changes the event, so the list shows the call even if the change disturbed the
  // rest of the raise.
  void hitAndSubscribeOther(int v) {
    hit(v);
    ev->add<&Listener::hit>(other);
  }
  void hitAndRemoveOther(int v) {
    hit(v);
    ev->remove<&Listener::hit>(other);
  }
};

class EventHub : public ::testing::Test {
 protected:
  void SetUp() override { order.clear(); }
  Event<int> ev;
};

TEST_F(EventHub, RaiseCallsHandlersInSubscriptionOrder) {
  Listener a{"a"}, b{"b"};
  ev.add<&Listener::hit>(&b);
  ev.add<&Listener::hit>(&a);
  ev.raise(1);
  EXPECT_EQ(order, (std::vector<std::string>{"b:1", "a:1"}));
}

TEST_F(EventHub, ADuplicateIsCalledOncePerAdditionAndRemoveDropsTheLastOccurrence) {
  Listener a{"a"}, b{"b"};
  ev.add<&Listener::hit>(&a);
  ev.add<&Listener::hit>(&b);
  ev.add<&Listener::hit>(&a);
  ev.raise(1);
  EXPECT_EQ(order, (std::vector<std::string>{"a:1", "b:1", "a:1"}));
  order.clear();
  // Removal searches from the end: a, b, a becomes a, b. Dropping the first occurrence would leave
  // b, a and fail the comparison below.
  ev.remove<&Listener::hit>(&a);
  ev.raise(2);
  EXPECT_EQ(order, (std::vector<std::string>{"a:2", "b:2"}));
  ev.remove<&Listener::hit>(&a);
  ev.remove<&Listener::hit>(&a);  // removing what is not there changes nothing
  EXPECT_EQ(ev.handlerCount(), 1u);
}

TEST_F(EventHub, HandlersAddedOrRemovedDuringARaiseOnlyAffectLaterRaises) {
  Listener late{"late"}, gone{"gone"};
  Listener adder{"adder", &ev, &late};
  Listener remover{"remover", &ev, &gone};
  ev.add<&Listener::hitAndSubscribeOther>(&adder);
  ev.add<&Listener::hitAndRemoveOther>(&remover);
  ev.add<&Listener::hit>(&gone);
  ev.raise(1);
  // "gone" still runs although it was removed before its turn, and "late" does not run yet: a
  // raise works on the handlers present when it began.
  EXPECT_EQ(order, (std::vector<std::string>{"adder:1", "remover:1", "gone:1"}));
  order.clear();
  ev.raise(2);
  // The adder subscribes "late" a second time during this raise, yet it is heard once, from the
  // first addition.
  EXPECT_EQ(order, (std::vector<std::string>{"adder:2", "remover:2", "late:2"}));
}

TEST_F(EventHub, TheSameObjectWithDifferentMethodsAreDifferentHandlers) {
  Listener a{"a", &ev, &a};
  ev.add<&Listener::hit>(&a);
  ev.add<&Listener::hitAndRemoveOther>(&a);
  // Both entries share the object, so removal must compare the method as well; matching by object
  // alone could drop the wrong one or both.
  ev.remove<&Listener::hit>(&a);
  EXPECT_EQ(ev.handlerCount(), 1u);
}

}  // namespace
}  // namespace zv::test
