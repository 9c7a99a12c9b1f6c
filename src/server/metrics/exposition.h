#pragma once
// The Prometheus text exposition format (version 0.0.4), written: one
// "# HELP" and one "# TYPE" line per family, then its samples, one a line,
// `name{label="value",...} number`. Label values escape backslash, double
// quote and line feed; help text escapes backslash and line feed.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv::server::metrics {

inline constexpr const char* kExpositionContentType = "text/plain; version=0.0.4; charset=utf-8";

using Labels = std::vector<std::pair<std::string, std::string>>;

// Whether name may name a metric ([a-zA-Z_:][a-zA-Z0-9_:]*) or a label
// ([a-zA-Z_][a-zA-Z0-9_]*, and not starting with "__", which is reserved).
bool validMetricName(std::string_view name);
bool validLabelName(std::string_view name);

std::string escapeLabelValue(std::string_view v);
std::string escapeHelp(std::string_view v);
// A sample value or bound: the shortest decimal that reads back exactly;
// "+Inf", "-Inf" and "NaN" for those.
std::string formatNumber(double v);

class ExpositionWriter {
 public:
  void family(std::string_view name, std::string_view help, std::string_view type);
  // One sample; extra (e.g. {"le", "0.5"}) goes after the labels.
  void sample(std::string_view name, const Labels& labels, std::string_view value,
              const std::pair<std::string_view, std::string_view>* extra = nullptr);
  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

}  // namespace zv::server::metrics
