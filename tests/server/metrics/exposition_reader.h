#pragma once
// A strict reader of the Prometheus text exposition format, for the tests:
// it checks what a scraper relies on and fails on anything else, naming the
// line. Checked: HELP and TYPE lines (one of each at most per family, TYPE
// before the family's samples), metric and label names, quoted label values
// with only the three escapes, numbers (with +Inf, -Inf and NaN), a family's
// samples in one group, no series twice, and each histogram's buckets
// (ascending bounds ending in +Inf, cumulative counts, _count equal to the
// +Inf bucket, a _sum).
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zv::server::metrics::testing {

struct Exposition {
  struct Family {
    std::string type = "untyped", help;
  };
  std::string error;  // "" when the text is well formed
  std::map<std::string, Family> families;
  // Series ("name{a=\"x\",b=\"y\"}", labels sorted by name) and their values.
  std::map<std::string, double> series;

  bool ok() const { return error.empty(); }
  // The value of a series, given its labels in any order; nullopt when absent.
  std::optional<double> value(const std::string& name,
                              std::map<std::string, std::string> labels = {}) const {
    auto it = series.find(key(name, labels));
    if (it == series.end()) return std::nullopt;
    return it->second;
  }
  // Nonexistent series read as 0, so tests can take differences.
  double at(const std::string& name, std::map<std::string, std::string> labels = {}) const {
    return value(name, std::move(labels)).value_or(0);
  }

  static std::string key(const std::string& name, const std::map<std::string, std::string>& l) {
    std::string k = name + "{";
    for (const auto& [n, v] : l) k += n + "=\"" + v + "\",";
    return k + "}";
  }
};

namespace reader_detail {

inline bool nameChar(char c, bool first, bool colon) {
  bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (colon && c == ':');
  return alpha || (!first && c >= '0' && c <= '9');
}

// Reads a name at s[i]; "" when there is none.
inline std::string name(const std::string& s, std::size_t& i, bool colon) {
  std::size_t start = i;
  while (i < s.size() && nameChar(s[i], i == start, colon)) ++i;
  return s.substr(start, i - start);
}

inline std::optional<double> number(const std::string& t) {
  if (t == "+Inf" || t == "Inf") return HUGE_VAL;
  if (t == "-Inf") return -HUGE_VAL;
  if (t == "NaN") return std::nan("");
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size()) return std::nullopt;
  return v;
}

// The family a sample name belongs to, given the families typed so far.
inline std::string familyOf(const std::string& sample,
                            const std::map<std::string, Exposition::Family>& fs) {
  for (const char* suffix : {"_bucket", "_sum", "_count"}) {
    const std::string sfx = suffix;
    if (sample.size() > sfx.size() && sample.ends_with(sfx)) {
      auto base = sample.substr(0, sample.size() - sfx.size());
      auto it = fs.find(base);
      if (it != fs.end() && it->second.type == "histogram") return base;
    }
  }
  return sample;
}

}  // namespace reader_detail

inline Exposition readExposition(const std::string& text) {
  using namespace reader_detail;
  Exposition out;
  std::set<std::string> helped, typed, closed;  // closed: families whose group ended
  std::string current;                          // the family of the last sample
  struct Histo {
    std::vector<std::pair<double, double>> buckets;  // (le, cumulative count) in order
    std::optional<double> sum, count;
  };
  std::map<std::string, Histo> histos;  // by series of the family without "le"
  int lineNo = 0;
  std::size_t pos = 0;
  auto fail = [&](const std::string& why) {
    out.error = "line " + std::to_string(lineNo) + ": " + why;
    return out;
  };
  if (!text.empty() && text.back() != '\n') return fail("the text does not end with a line feed");
  while (pos < text.size()) {
    const auto eol = text.find('\n', pos);
    const std::string line = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++lineNo;
    if (line.empty()) continue;
    if (line[0] == '#') {
      std::size_t i = 1;
      while (i < line.size() && line[i] == ' ') ++i;
      const bool help = line.compare(i, 5, "HELP ") == 0, type = line.compare(i, 5, "TYPE ") == 0;
      if (!help && !type) continue;  // a plain comment
      i += 5;
      std::string n = name(line, i, true);
      if (n.empty())
        return fail("a " + std::string(help ? "HELP" : "TYPE") + " line without a name");
      if (i < line.size() && line[i] != ' ') return fail("a bad metric name");
      std::string rest = i < line.size() ? line.substr(i + 1) : "";
      if (help) {
        if (!helped.insert(n).second) return fail("a second HELP for " + n);
        std::string h;
        for (std::size_t k = 0; k < rest.size(); ++k) {
          if (rest[k] != '\\') {
            h += rest[k];
            continue;
          }
          if (++k == rest.size()) return fail("a HELP ending in a backslash");
          if (rest[k] == 'n')
            h += '\n';
          else if (rest[k] == '\\')
            h += '\\';
          else
            return fail("a bad escape in HELP");
        }
        out.families[n].help = h;
      } else {
        static const std::set<std::string> kTypes = {"counter", "gauge", "histogram", "summary",
                                                     "untyped"};
        if (!kTypes.count(rest)) return fail("an unknown type: " + rest);
        if (!typed.insert(n).second) return fail("a second TYPE for " + n);
        if (closed.count(n) || current == n) return fail("TYPE of " + n + " after its samples");
        out.families[n].type = rest;
      }
      continue;
    }
    std::size_t i = 0;
    std::string n = name(line, i, true);
    if (n.empty()) return fail("a sample without a metric name");
    std::map<std::string, std::string> labels;
    if (i < line.size() && line[i] == '{') {
      ++i;
      while (i < line.size() && line[i] != '}') {
        std::string l = name(line, i, false);
        if (l.empty() || l.starts_with("__")) return fail("a bad label name");
        if (i + 1 >= line.size() || line[i] != '=' || line[i + 1] != '"')
          return fail("label " + l + " without =\"");
        i += 2;
        std::string v;
        for (;;) {
          if (i >= line.size()) return fail("an unterminated label value");
          char c = line[i++];
          if (c == '"') break;
          if (c != '\\') {
            v += c;
            continue;
          }
          if (i >= line.size()) return fail("an unterminated escape");
          char e = line[i++];
          if (e == 'n')
            v += '\n';
          else if (e == '\\' || e == '"')
            v += e;
          else
            return fail("a bad escape in a label value");
        }
        if (!labels.emplace(l, v).second) return fail("label " + l + " twice");
        if (i < line.size() && line[i] == ',')
          ++i;
        else if (i < line.size() && line[i] != '}')
          return fail("labels not separated by commas");
      }
      if (i >= line.size()) return fail("labels without a closing brace");
      ++i;
    }
    if (i >= line.size() || line[i] != ' ') return fail("no space before the value");
    ++i;
    const auto space = line.find(' ', i);
    auto v = number(line.substr(i, space == std::string::npos ? std::string::npos : space - i));
    if (!v) return fail("a bad value");
    if (space != std::string::npos) {
      const std::string ts = line.substr(space + 1);
      if (ts.empty() || ts.find_first_not_of("-0123456789") != std::string::npos)
        return fail("a bad timestamp");
    }
    const std::string family = familyOf(n, out.families);
    if (family != current) {
      if (closed.count(family)) return fail("the samples of " + family + " are not in one group");
      if (!current.empty()) closed.insert(current);
      current = family;
    }
    if (!out.series.emplace(Exposition::key(n, labels), *v).second)
      return fail("series " + Exposition::key(n, labels) + " twice");
    auto fit = out.families.find(family);
    if (fit != out.families.end() && fit->second.type == "histogram") {
      auto rest = labels;
      rest.erase("le");
      auto& h = histos[Exposition::key(family, rest)];
      if (n == family + "_bucket") {
        auto le = labels.count("le") ? number(labels["le"]) : std::nullopt;
        if (!le) return fail("a bucket without a numeric le");
        if (!h.buckets.empty() && !(*le > h.buckets.back().first))
          return fail("bucket bounds do not ascend");
        if (!h.buckets.empty() && *v < h.buckets.back().second)
          return fail("bucket counts are not cumulative");
        h.buckets.emplace_back(*le, *v);
      } else if (n == family + "_sum") {
        h.sum = *v;
      } else if (n == family + "_count") {
        h.count = *v;
      } else {
        return fail("histogram " + family + " has a sample " + n);
      }
    }
  }
  for (const auto& [series, h] : histos) {
    if (h.buckets.empty() || !std::isinf(h.buckets.back().first))
      return fail(series + " has no +Inf bucket");
    if (!h.sum || !h.count) return fail(series + " lacks its _sum or _count");
    if (*h.count != h.buckets.back().second)
      return fail(series + ": _count differs from the +Inf bucket");
  }
  return out;
}

}  // namespace zv::server::metrics::testing
