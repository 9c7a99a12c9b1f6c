// The metrics module on its own: sharded instruments, the registry's text
// read back by a strict reader, the servers' own figures, and who may read
// them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "exposition_reader.h"
#include "server/metrics/access.h"
#include "server/metrics/registry.h"
#include "server/metrics/server_metrics.h"
#include "support/temp_dir.h"

namespace zv::server::metrics::testing {
namespace {

using namespace std::chrono_literals;

// Eight threads add 100,000 times each, 800,000 in all. The values are read only after the joins,
// when no addition is still under way, so a lost update would show as a smaller number.
TEST(MetricsInstruments, AddsFromManyThreadsSumExactly) {
  Counter c;
  Histogram h({0.001});
  std::vector<std::thread> ts;
  for (int t = 0; t < 8; ++t)
    ts.emplace_back([&] {
      for (int i = 0; i < 100000; ++i) {
        c.add();
        h.observe(1us);
      }
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(c.value(), 800000u);
  const auto r = h.read();
  EXPECT_EQ(r.count, 800000u);
  // 1 us is below the single bound of 0.001 s, so the first bucket takes each observation.
  EXPECT_EQ(r.counts[0], 800000u);
  // 800,000 times 1 us is 0.8 s. The comparison tolerates 4 units in the last place, which leaves
  // little room for rounding errors that pile up over the additions.
  EXPECT_DOUBLE_EQ(r.sumSeconds, 0.8);
}

// Bounds are inclusive. 1 ms and the clamped -5 ms fall into the first bucket, 1 ms + 1 ns and 10
// ms into the second, and 1 s into the extra one past the last bound, giving {2, 2, 1}. These
// counts are per bucket; only the rendered text accumulates them.
TEST(MetricsInstruments, AnObservationOnABoundCountsInThatBucket) {
  Histogram h({0.001, 0.01});
  h.observe(1ms);
  h.observe(1ms + 1ns);
  h.observe(10ms);
  h.observe(1s);
  h.observe(-5ms);  // a clock that stepped back counts as zero
  const auto r = h.read();
  EXPECT_EQ(r.counts, (std::vector<std::uint64_t>{2, 2, 1}));
  EXPECT_EQ(r.count, 5u);
  // The negative observation adds to the count of 5 but nothing to the sum.
  EXPECT_DOUBLE_EQ(r.sumSeconds, 0.001 + 0.001000001 + 0.01 + 1);
  EXPECT_THROW(Histogram({0.01, 0.001}), std::invalid_argument);
  // Equal bounds are refused as well: they must strictly ascend.
  EXPECT_THROW(Histogram({0.01, 0.01}), std::invalid_argument);
}

// Two holders bring the gauge to 2. Releasing a twice takes off only 1, and at the end of the
// scope b gives back the other, while a's destructor must leave the gauge alone or it would end at
// -1.
TEST(MetricsInstruments, AnOpenCountHoldsItsGaugeUntilReleasedOnce) {
  Gauge g;
  {
    OpenCount a(g), b(g);
    EXPECT_EQ(g.value(), 2);
    a.release();
    a.release();
    EXPECT_EQ(g.value(), 1);
  }
  EXPECT_EQ(g.value(), 0) << "a released early is not given back again";
}

TEST(MetricsExposition, WhatTheRegistryWritesReadsBackExactly) {
  Registry r;
  auto& hits = r.counter("t_hits_total", "Hits, by \\ path\nand kind.", {"path", "kind"});
  // The value holds a quote, a backslash and a line feed, the three characters that need an escape
  // in a label value.
  hits.with({"/a\"b\\c\nd", "x"}).add(3);
  // An empty value and a non-ASCII one must both survive the round trip unchanged.
  hits.with({"", "ü"}).add();
  r.gauge("t_level", "A level.").only().set(-7);
  // 0.25 s lies above 0.00005 and below 0.5, and 3 s lies above the last bound of 2. Cumulated,
  // the buckets read 0, 1, 1 and 2, and the sum is 3.25.
  auto& lat = r.histogram("t_seconds", "Latency.", {0.00005, 0.5, 2}, {"route"});
  lat.with({"/r"}).observe(250ms);
  lat.with({"/r"}).observe(3s);
  // Asking for the child is enough to create its series; nothing is observed on it.
  lat.with({"/s"});
  const std::string text = r.render();
  const auto e = readExposition(text);
  ASSERT_TRUE(e.ok()) << e.error << "\n" << text;
  EXPECT_EQ(e.families.at("t_hits_total").type, "counter");
  EXPECT_EQ(e.families.at("t_hits_total").help, "Hits, by \\ path\nand kind.");
  EXPECT_EQ(e.value("t_hits_total", {{"path", "/a\"b\\c\nd"}, {"kind", "x"}}), 3);
  EXPECT_EQ(e.value("t_hits_total", {{"path", ""}, {"kind", "ü"}}), 1);
  EXPECT_EQ(e.value("t_level"), -7);
  EXPECT_EQ(e.families.at("t_seconds").type, "histogram");
  // The reader finds a series by the text of its labels, so this also fixes how a bound is
  // printed: 5e-05 would be the same number but another series.
  EXPECT_EQ(e.value("t_seconds_bucket", {{"route", "/r"}, {"le", "0.00005"}}), 0);
  EXPECT_EQ(e.value("t_seconds_bucket", {{"route", "/r"}, {"le", "0.5"}}), 1);
  EXPECT_EQ(e.value("t_seconds_bucket", {{"route", "/r"}, {"le", "2"}}), 1);
  EXPECT_EQ(e.value("t_seconds_bucket", {{"route", "/r"}, {"le", "+Inf"}}), 2);
  EXPECT_EQ(e.value("t_seconds_count", {{"route", "/r"}}), 2);
  EXPECT_DOUBLE_EQ(e.at("t_seconds_sum", {{"route", "/r"}}), 3.25);
  EXPECT_EQ(e.value("t_seconds_count", {{"route", "/s"}}), 0) << "an untouched child shows zeros";
}

TEST(MetricsExposition, NumbersReadBackExactlyAndBoundsReadPlainly) {
  // Each value must come back as the identical double, hence the exact comparison. 1/3 has no
  // finite binary or decimal form and shows whether enough digits are written.
  for (double v : {0.0, 0.00005, 0.1, 2.5, 1e20, 1e-9, -3.0, 123456789.125, 1.0 / 3})
    EXPECT_EQ(std::strtod(formatNumber(v).c_str(), nullptr), v) << formatNumber(v);
  EXPECT_EQ(formatNumber(0.00005), "0.00005");
  EXPECT_EQ(formatNumber(1), "1");
  EXPECT_EQ(formatNumber(HUGE_VAL), "+Inf");
  EXPECT_EQ(formatNumber(-HUGE_VAL), "-Inf");
  EXPECT_EQ(formatNumber(std::nan("")), "NaN");
}

TEST(MetricsExposition, BadNamesAreRefusedWhenRegistered) {
  Registry r;
  // A valid first registration, so that the next call can fail only because the name is taken,
  // though its help differs.
  r.counter("t_ok_total", "ok");
  EXPECT_THROW(r.counter("t_ok_total", "again"), std::invalid_argument);
  EXPECT_THROW(r.counter("t_requests", "not ending in _total"), std::invalid_argument);
  EXPECT_THROW(r.counter("1t_total", "a digit first"), std::invalid_argument);
  EXPECT_THROW(r.gauge("t-dash", "a dash"), std::invalid_argument);
  EXPECT_THROW(r.gauge("t_g", "reserved label", {"__name"}), std::invalid_argument);
  EXPECT_THROW(r.gauge("t_h", "a label twice", {"a", "a"}), std::invalid_argument);
  // The histogram writes le itself on its bucket lines, so a caller's label of that name would
  // clash.
  EXPECT_THROW(r.histogram("t_s", "le is the bucket's", {1}, {"le"}), std::invalid_argument);
  EXPECT_THROW(r.histogram("t_u", "bounds", {2, 1}), std::invalid_argument);
  auto& g = r.gauge("t_v", "two labels", {"a", "b"});
  EXPECT_THROW(g.with({"x"}), std::invalid_argument) << "one value per label";
}

// The reader must fail on each of these, or the tests above prove nothing.
TEST(MetricsExposition, TheReaderRefusesMalformedText) {
  // Each text must fail, but for which reason is not checked. In the third group of samples, "a 1,
  // b 1, a 2", the reader stops at the split group, as b has closed a's group, before it looks for
  // a repeated series. The histogram whose buckets go from 2 down to 1 fails as not cumulative.
  const char* bad[] = {
      "a 1",                                        // no final line feed
      "a{b=\"c} 1\n",                               // unterminated value
      "a{b=\"\\t\"} 1\n",                           // an escape that does not exist
      "a{__b=\"c\"} 1\n",                           // reserved label name
      "a one\n",                                    // a value that is no number
      "a 1\nb 1\na 2\n",                            // a series twice, split group
      "a{x=\"1\"} 1\nb 1\na{x=\"2\"} 1\n",          // a family in two groups
      "# TYPE a counter\n# TYPE a counter\na 1\n",  // two TYPE lines
      "a 1\n# TYPE a counter\n",                    // TYPE after samples
      "# TYPE a bogus\na 1\n",                      // unknown type
      "# TYPE h histogram\nh_bucket{le=\"1\"} 1\nh_sum 1\nh_count 1\n",  // no +Inf
      "# TYPE h histogram\nh_bucket{le=\"1\"} 2\nh_bucket{le=\"+Inf\"} 1\nh_sum 1\nh_count 1\n",
      "# TYPE h histogram\nh_bucket{le=\"+Inf\"} 2\nh_sum 1\nh_count 1\n",  // count differs
      "# TYPE h histogram\nh_bucket{le=\"+Inf\"} 1\nh_count 1\n",           // no sum
  };
  for (const char* t : bad) EXPECT_FALSE(readExposition(t).ok()) << t;
  // The counterpart: a comment, a trailing comma in the labels and a timestamp are legal and must
  // be accepted, or a reader that refuses everything would pass the loop above.
  EXPECT_TRUE(readExposition("# a comment\n# TYPE a counter\na{b=\"c\",} 1 1700000000\n").ok());
}

TEST(MetricsExposition, TheServersFiguresAreWellFormedAndEachIsDocumented) {
  auto& m = server();
  // Called before rendering, so that whatever these add to the figures is part of the text
  // checked.
  m.rooms("ludo");
  m.httpLatency("/app/index.php");
  const std::string text = m.render();
  const auto e = readExposition(text);
  ASSERT_TRUE(e.ok()) << e.error << "\n" << text;
  std::ifstream in(ZENVORA_OPERATIONS_DOC);
  // Reads the whole file. One that cannot be opened gives an empty string, which the next check
  // catches before the names are looked up.
  const std::string doc((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(doc.empty()) << "docs/operations.md";
  for (const auto& [name, f] : e.families) {
    if (f.type == "counter") {
      EXPECT_TRUE(name.ends_with("_total")) << name;
    }
    EXPECT_FALSE(f.help.empty()) << name;
    // The backticks are part of the search, so a name that only occurs inside a longer one does
    // not count as documented.
    EXPECT_NE(doc.find("`" + name + "`"), std::string::npos) << name << " is not in the doc";
  }
  // value() instead of at(): the check is that the series exists, and a series at 0 passes. Each
  // kind has to be present before its first operation.
  for (const char* kind : {"hold", "settle", "release", "topUp"}) {
    EXPECT_TRUE(e.value("zenvora_wallet_operations_total", {{"kind", kind}})) << kind;
    EXPECT_TRUE(e.value("zenvora_wallet_failures_total", {{"kind", kind}, {"reason", "error"}}));
  }
  for (const char* kind : {"http", "room"})
    EXPECT_TRUE(e.value("zenvora_connections", {{"kind", kind}})) << kind;
}

// One row of the table: the token configured ("" for none), the client's address, its
// Authorization header and the verdict expected.
struct AccessCase {
  const char* token;
  const char* peer;
  const char* authorization;
  Verdict verdict;
};

TEST(MetricsAccess, LoopbackClientsReadWithoutATokenAndEveryoneNeedsOneWhenSet) {
  // Without a token the address alone decides: loopback in its IPv4, IPv6 and mapped forms may
  // read, and a header does not help others. With one, the header alone decides, even on loopback.
  // The scheme matches in either case and spaces around the token are dropped, but the token
  // itself must match exactly.
  const AccessCase cases[] = {
      {"", "127.0.0.1", "", Verdict::Allowed},
      {"", "127.9.8.7", "", Verdict::Allowed},
      {"", "::1", "", Verdict::Allowed},
      {"", "::ffff:127.0.0.1", "", Verdict::Allowed},
      {"", "10.0.0.5", "", Verdict::Forbidden},
      {"", "10.0.0.5", "Bearer anything", Verdict::Forbidden},
      {"", "::ffff:10.0.0.5", "", Verdict::Forbidden},
      {"", "fe80::1", "", Verdict::Forbidden},
      {"", "", "", Verdict::Forbidden},
      {"s3cret", "10.0.0.5", "Bearer s3cret", Verdict::Allowed},
      {"s3cret", "10.0.0.5", "bearer   s3cret ", Verdict::Allowed},
      {"s3cret", "127.0.0.1", "", Verdict::NeedsToken},
      {"s3cret", "10.0.0.5", "Bearer s3cre", Verdict::NeedsToken},
      {"s3cret", "10.0.0.5", "Bearer s3cret2", Verdict::NeedsToken},
      {"s3cret", "10.0.0.5", "Bearer S3CRET", Verdict::NeedsToken},
      {"s3cret", "10.0.0.5", "Basic s3cret", Verdict::NeedsToken},
      {"s3cret", "10.0.0.5", "Bearers3cret", Verdict::NeedsToken},
      {"s3cret", "10.0.0.5", "Bearer ", Verdict::NeedsToken},
      {"s3cret", "10.0.0.5", "s3cret", Verdict::NeedsToken},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mayRead({c.token}, c.peer, c.authorization), c.verdict)
        << "token \"" << c.token << "\", peer " << c.peer << ", \"" << c.authorization << "\"";
}

TEST(MetricsAccess, TheTokenIsTheFilesFirstLineTrimmed) {
  zv::test::TempDir dir;
  auto write = [&](const char* name, const char* text) { return dir.write(name, text).string(); };
  EXPECT_EQ(readTokenFile(write("a", "  abc123 \nsecond line\n")), "abc123");
  EXPECT_EQ(readTokenFile(write("b", "abc123")), "abc123");
  // A blank first line, an empty file and a missing one give the same "", so a caller cannot tell
  // them apart by the result.
  EXPECT_EQ(readTokenFile(write("c", "\n")), "");
  EXPECT_EQ(readTokenFile(write("d", "")), "");
  EXPECT_EQ(readTokenFile((dir.path() / "missing").string()), "");
}

}  // namespace
}  // namespace zv::server::metrics::testing
