#pragma once
// Event<Args...>: a multicast event for the games' hubs.
//
// Handlers are (object, member function) pairs or free functions. The handler
// list is immutable and held behind an atomic pointer: add and remove build a
// new list and swap it in with compare-and-exchange, so a raise works on the
// snapshot taken when it began. Consequences callers rely on:
//  - handlers run synchronously, in subscription order;
//  - a handler added twice is called twice; remove drops its last occurrence;
//  - a handler added or removed during a raise is not affected in that raise
//    (a component enabled by a handler does not receive that same raise).
//
//   LudoDelegate::onDiceRoll.add<&DiceScript::onRoll>(this);
//   LudoDelegate::onDiceRoll.remove<&DiceScript::onRoll>(this);
//   LudoDelegate::onDiceRoll.subscribe<&DiceScript::onRoll>(this, enabled);
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

namespace zv {

template <class... Args>
class Event {
 public:
  struct Handler {
    void* object;
    void (*thunk)(void*, Args...);
    const void* key;  // identifies the member function
    bool operator==(const Handler& o) const { return object == o.object && key == o.key; }
  };

  Event() : list_(std::make_shared<const List>()) {}

  template <auto Method, class T>
  void add(T* object) {
    change([&](List& l) { l.push_back(make<Method>(object)); });
  }
  template <auto Method, class T>
  void remove(T* object) {
    removeLast(make<Method>(object));
  }
  // add when on, remove when off: one list of subscriptions serves onEnable
  // and onDisable, so the two can never name different handlers.
  template <auto Method, class T>
  void subscribe(T* object, bool on) {
    if (on)
      add<Method>(object);
    else
      remove<Method>(object);
  }
  void add(void (*fn)(Args...)) {
    change([&](List& l) { l.push_back(makeFree(fn)); });
  }
  void remove(void (*fn)(Args...)) { removeLast(makeFree(fn)); }

  // Calls every handler of the current list in subscription order.
  void raise(Args... args) const {
    const std::shared_ptr<const List> snapshot = list_.load(std::memory_order_acquire);
    for (const Handler& h : *snapshot) h.thunk(h.object, args...);
  }

  std::size_t handlerCount() const { return list_.load()->size(); }
  void clear() {
    change([](List& l) { l.clear(); });
  }

 private:
  using List = std::vector<Handler>;

  template <auto Method>
  struct Key {
    static constexpr char tag = 0;
  };

  template <auto Method, class T>
  static Handler make(T* object) {
    return {object, [](void* o, Args... a) { (static_cast<T*>(o)->*Method)(a...); },
            &Key<Method>::tag};
  }
  static Handler makeFree(void (*fn)(Args...)) {
    return {reinterpret_cast<void*>(fn),
            [](void* f, Args... a) { reinterpret_cast<void (*)(Args...)>(f)(a...); }, nullptr};
  }

  void removeLast(const Handler& h) {
    change([&](List& l) {
      for (auto it = l.rbegin(); it != l.rend(); ++it)
        if (*it == h) {
          l.erase(std::next(it).base());
          break;
        }
    });
  }

  template <class F>
  void change(F&& edit) {
    auto current = list_.load(std::memory_order_acquire);
    for (;;) {
      auto next = std::make_shared<List>(*current);
      edit(*next);
      std::shared_ptr<const List> desired = std::move(next);
      if (list_.compare_exchange_weak(current, desired, std::memory_order_acq_rel)) return;
    }
  }

  std::atomic<std::shared_ptr<const List>> list_;
};

}  // namespace zv
