/*
 * Registers metric families, makes their children on demand and renders them all as text.
 * Registration checks the names, builds the family and gives it to the registry, which owns it
 * from then on; the reference returned stays valid because families are held by pointer and never
 * removed. The registry's lock guards the list of families and each family's own lock guards its
 * children. Rendering takes the first and then each family's in turn, so code holding a family's
 * lock must not call into the registry.
 */
#include "server/metrics/registry.h"

#include <algorithm>
#include <stdexcept>

namespace zv::server::metrics {

namespace {

// "le" is refused for histograms because writeChild() adds that label to each bucket itself.
void checkLabels(const std::vector<std::string>& labels, bool histogram) {
  for (const auto& l : labels) {
    if (!validLabelName(l) || (histogram && l == "le"))
      throw std::invalid_argument("bad label name: " + l);
    // Each label finds itself once, so only a count above one means a repeat.
    if (std::count(labels.begin(), labels.end(), l) > 1)
      throw std::invalid_argument("label named twice: " + l);
  }
}

template <class T>
std::unique_ptr<T> make(const std::vector<double>& bounds) {
  // The branch must be chosen at compile time: Counter and Gauge have no constructor that takes
  // bounds.
  if constexpr (std::is_same_v<T, Histogram>)
    return std::make_unique<Histogram>(bounds);
  else
    return std::make_unique<T>();
}

void writeChild(ExpositionWriter& out, const std::string& name, const Labels& labels,
                const Counter& c) {
  out.sample(name, labels, std::to_string(c.value()));
}

void writeChild(ExpositionWriter& out, const std::string& name, const Labels& labels,
                const Gauge& g) {
  out.sample(name, labels, std::to_string(g.value()));
}

void writeChild(ExpositionWriter& out, const std::string& name, const Labels& labels,
                const Histogram& h) {
  // One reading serves all the lines, so "_count" equals the +Inf bucket even while other threads
  // keep observing.
  const auto r = h.read();
  std::uint64_t cumulative = 0;
  const std::string bucket = name + "_bucket";
  for (std::size_t b = 0; b < r.counts.size(); ++b) {
    // The format wants running totals: counts {2, 3, 1} with bounds {0.1, 0.5} are written as 2, 5
    // and 6, the last under "+Inf".
    cumulative += r.counts[b];
    const std::string le = b < r.bounds.size() ? formatNumber(r.bounds[b]) : "+Inf";
    // extra holds only a view of le, so le must live until sample() returns.
    const std::pair<std::string_view, std::string_view> extra{"le", le};
    out.sample(bucket, labels, std::to_string(cumulative), &extra);
  }
  out.sample(name + "_sum", labels, formatNumber(r.sumSeconds));
  out.sample(name + "_count", labels, std::to_string(r.count));
}

template <class T>
const char* typeName() {
  if constexpr (std::is_same_v<T, Counter>) return "counter";
  if constexpr (std::is_same_v<T, Gauge>) return "gauge";
  return "histogram";
}

}  // namespace

Labels Registry::FamilyBase::labelled(const std::vector<std::string>& values) const {
  Labels out;
  // values[i] is in range because with() admits only keys with one value per label name.
  for (std::size_t i = 0; i < labels_.size(); ++i) out.emplace_back(labels_[i], values[i]);
  return out;
}

template <class T>
T& Registry::Family<T>::with(const std::vector<std::string>& values) {
  if (values.size() != labels_.size())
    throw std::invalid_argument(name_ + ": " + std::to_string(labels_.size()) +
                                " label values expected");
  std::lock_guard lock(mu_);
  // The first use of a key inserts a null pointer, filled on the next line. Both happen under the
  // lock, so two threads asking for the same values get the same child.
  auto& child = children_[values];
  if (!child) child = make<T>(bounds_);
  // The reference outlives the lock: children are never erased, and the map holds them by pointer.
  return *child;
}

template <class T>
void Registry::Family<T>::write(ExpositionWriter& out) const {
  // Written even when the family has no children yet, so its name and type still show.
  out.family(name_, help_, typeName<T>());
  std::lock_guard lock(mu_);
  for (const auto& [values, child] : children_) writeChild(out, name_, labelled(values), *child);
}

// The template bodies are in this file, so other files can link only against the types
// instantiated here. A new instrument type needs a line here, a writeChild() and a case in
// typeName().
template class Registry::Family<Counter>;
template class Registry::Family<Gauge>;
template class Registry::Family<Histogram>;

void Registry::add(std::unique_ptr<FamilyBase> f, const std::string& name) {
  std::lock_guard lock(mu_);
  // The search and the insertion share one lock, so two threads cannot both take a name. When this
  // throws, f is destroyed with the family in it.
  if (std::find(names_.begin(), names_.end(), name) != names_.end())
    throw std::invalid_argument("metric registered twice: " + name);
  names_.push_back(name);
  families_.push_back(std::move(f));
}

Registry::Family<Counter>& Registry::counter(std::string name, std::string help,
                                             std::vector<std::string> labels) {
  if (!validMetricName(name) || !name.ends_with("_total"))
    throw std::invalid_argument("bad counter name: " + name);
  checkLabels(labels, false);
  // Read now, because labels is moved from on the next line.
  const bool plain = labels.empty();
  // Plain new, since the constructor is private with Registry as its friend, which make_unique is
  // not. The name is copied because add() still needs it.
  std::unique_ptr<Family<Counter>> f(new Family<Counter>(name, std::move(help), std::move(labels)));
  auto& out = *f;
  add(std::move(f), name);
  // A family without labels gets its child at once, so it shows 0 before anything is counted.
  if (plain) out.only();
  return out;
}

Registry::Family<Gauge>& Registry::gauge(std::string name, std::string help,
                                         std::vector<std::string> labels) {
  if (!validMetricName(name)) throw std::invalid_argument("bad gauge name: " + name);
  checkLabels(labels, false);
  const bool plain = labels.empty();
  std::unique_ptr<Family<Gauge>> f(new Family<Gauge>(name, std::move(help), std::move(labels)));
  auto& out = *f;
  add(std::move(f), name);
  if (plain) out.only();
  return out;
}

Registry::Family<Histogram>& Registry::histogram(std::string name, std::string help,
                                                 std::vector<double> boundsSeconds,
                                                 std::vector<std::string> labels) {
  if (!validMetricName(name)) throw std::invalid_argument("bad histogram name: " + name);
  checkLabels(labels, true);
  // Family makes its histograms lazily, so a labelled one would otherwise report bad bounds only
  // from with().
  Histogram check(boundsSeconds);  // throws for bad bounds now, not at first use
  const bool plain = labels.empty();
  std::unique_ptr<Family<Histogram>> f(
      new Family<Histogram>(name, std::move(help), std::move(labels), std::move(boundsSeconds)));
  auto& out = *f;
  add(std::move(f), name);
  if (plain) out.only();
  return out;
}

std::string Registry::render() const {
  ExpositionWriter out;
  std::lock_guard lock(mu_);
  // The registry's lock is held throughout: registrations wait for the rendering, while changes to
  // existing instruments take no lock and go on.
  for (const auto& f : families_) f->write(out);
  return out.take();
}

}  // namespace zv::server::metrics
