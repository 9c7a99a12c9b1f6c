/*
 * Builds exposition text by appending to one string, with helpers that check names, escape text
 * and format numbers. The writer escapes help text and label values itself but puts names, types
 * and sample values in as given, so callers validate names beforehand. It does not track families
 * either: the caller must write a family's header before its samples.
 */
#include "server/metrics/exposition.h"

#include <charconv>
#include <cmath>

namespace zv::server::metrics {

namespace {

// ASCII ranges, so the result does not depend on the locale. The colon is left out because metric
// names alone admit it.
bool alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool validMetricName(std::string_view name) {
  // The first character has its own test because digits are fine later but not here: "a1" passes,
  // "1a" does not.
  if (name.empty() || !(alpha(name[0]) || name[0] == ':')) return false;
  for (char c : name)
    if (!alpha(c) && !digit(c) && c != ':') return false;
  return true;
}

bool validLabelName(std::string_view name) {
  if (name.empty() || !alpha(name[0]) || name.substr(0, 2) == "__") return false;
  for (char c : name)
    if (!alpha(c) && !digit(c)) return false;
  return true;
}

std::string escapeLabelValue(std::string_view v) {
  std::string out;
  out.reserve(v.size());
  for (char c : v) {
    // One pass over the input, so a backslash added here is never escaped again: a"b becomes a\"b.
    if (c == '\\')
      out += "\\\\";
    else if (c == '"')
      out += "\\\"";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

// Double quotes stay as they are, since help text is not written between quotes.
std::string escapeHelp(std::string_view v) {
  std::string out;
  out.reserve(v.size());
  for (char c : v) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

std::string formatNumber(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  // Plain decimals where they stay short (bounds read "0.00005", not
  // "5e-05"), exponents beyond.
  const double a = std::fabs(v);
  // Zero is tested by itself because it lies below the 1e-6 limit. 1e15 is already outside the
  // range and comes out as "1e+15".
  const bool plain = a == 0 || (a >= 1e-6 && a < 1e15);
  char buf[512];
  auto r = plain ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                 : std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating null, so r.ptr marks the end of the text.
  return std::string(buf, r.ptr);
}

void ExpositionWriter::family(std::string_view name, std::string_view help, std::string_view type) {
  out_ += "# HELP ";
  out_ += name;
  out_ += ' ';
  out_ += escapeHelp(help);
  out_ += "\n# TYPE ";
  out_ += name;
  out_ += ' ';
  out_ += type;
  out_ += '\n';
}

void ExpositionWriter::sample(std::string_view name, const Labels& labels, std::string_view value,
                              const std::pair<std::string_view, std::string_view>* extra) {
  out_ += name;
  // Without labels and extra the braces are left out altogether.
  if (!labels.empty() || extra) {
    out_ += '{';
    // Shared by the labels and extra, so the comma is right in either case: {a="1",le="0.5"} or
    // just {le="0.5"}.
    bool first = true;
    auto one = [&](std::string_view k, std::string_view v) {
      if (!first) out_ += ',';
      first = false;
      out_ += k;
      out_ += "=\"";
      out_ += escapeLabelValue(v);
      out_ += '"';
    };
    for (const auto& [k, v] : labels) one(k, v);
    if (extra) one(extra->first, extra->second);
    out_ += '}';
  }
  out_ += ' ';
  out_ += value;
  out_ += '\n';
}

}  // namespace zv::server::metrics
