#pragma once
// A registry of metric families and its rendering as exposition text
// (server/metrics/exposition.h).
//
// A family has a name, a help line, a type and fixed label names; its
// children are the instruments for each set of label values, made on first
// use and kept as long as the registry, so a hot path looks its child up
// once and keeps the reference. Label values must come from a small fixed
// set (a port kind, a game, a route): never from what a client sends.
// Thread-safe; render() may run while every instrument is being changed.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/metrics/exposition.h"
#include "server/metrics/instruments.h"

namespace zv::server::metrics {

class Registry {
 public:
  template <class T>
  class Family;

  Registry() = default;
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // Registration throws std::invalid_argument for a bad or taken name, a
  // bad label name, or a counter whose name does not end in "_total".
  Family<Counter>& counter(std::string name, std::string help,
                           std::vector<std::string> labels = {});
  Family<Gauge>& gauge(std::string name, std::string help, std::vector<std::string> labels = {});
  Family<Histogram>& histogram(std::string name, std::string help,
                               std::vector<double> boundsSeconds,
                               std::vector<std::string> labels = {});

  // Every family in the order registered, its children by label values.
  std::string render() const;

  class FamilyBase {
   public:
    virtual ~FamilyBase() = default;
    virtual void write(ExpositionWriter& out) const = 0;

   protected:
    FamilyBase(std::string name, std::string help, std::vector<std::string> labels)
        : name_(std::move(name)), help_(std::move(help)), labels_(std::move(labels)) {}
    Labels labelled(const std::vector<std::string>& values) const;
    std::string name_, help_;
    std::vector<std::string> labels_;
    mutable std::mutex mu_;
  };

 private:
  void add(std::unique_ptr<FamilyBase> f, const std::string& name);
  mutable std::mutex mu_;
  std::vector<std::unique_ptr<FamilyBase>> families_;
  std::vector<std::string> names_;
};

template <class T>
class Registry::Family : public Registry::FamilyBase {
 public:
  // The child for these label values (one per label name, in order); made
  // at the first call. Takes a lock: keep the reference on hot paths.
  T& with(const std::vector<std::string>& values);
  // The one child of a family without labels.
  T& only() { return with({}); }

  void write(ExpositionWriter& out) const override;

 private:
  friend class Registry;
  Family(std::string name, std::string help, std::vector<std::string> labels,
         std::vector<double> bounds = {})
      : FamilyBase(std::move(name), std::move(help), std::move(labels)),
        bounds_(std::move(bounds)) {}
  std::vector<double> bounds_;                                       // histograms only
  std::map<std::vector<std::string>, std::unique_ptr<T>> children_;  // guarded by mu_
};

}  // namespace zv::server::metrics
