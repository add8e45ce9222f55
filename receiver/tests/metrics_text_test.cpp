// The metrics page's text: the Prometheus text exposition format, read back
// by a strict reader of that format, and the counts it shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "metrics_text.h"
#include "receiver_metrics.h"

namespace {

// One sample as read. Label values keep their escapes as written, and an infinite value is held as
// 1e308 so that it compares like any other number.
struct Series {
    std::string name;
    std::map<std::string, std::string> labels;
    double value = 0;
};

// Reads an exposition strictly: every line a HELP, a TYPE or a sample; each
// family's HELP and TYPE once, before its samples, its samples together;
// names and labels as the format allows them; histograms with rising
// bounds, cumulative counts, a +Inf bucket equal to _count, and _sum.
// Returns the samples; faults gets one line per fault found.
std::vector<Series> ReadExposition(const std::string& text, std::vector<std::string>* faults) {
    static const std::regex help("# HELP ([a-zA-Z_:][a-zA-Z0-9_:]*) \\S.*");
    static const std::regex type(
        "# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (counter|gauge|histogram|summary|untyped)");
    static const std::regex sample("([a-zA-Z_:][a-zA-Z0-9_:]*)(\\{(.*)\\})? (\\S+)");
    // A label value may hold no bare quote, backslash or newline, only the escapes for these
    // three.
    static const std::regex label("([a-zA-Z_][a-zA-Z0-9_]*)=\"((?:[^\"\\\\\\n]|\\\\[\\\\\"n])*)\"");
    std::vector<Series> all;
    auto fault = [faults](const std::string& what) { faults->push_back(what); };
    if (text.empty() || text.back() != '\n') {
        fault("the text does not end in a newline");
    }
    std::istringstream in(text);
    std::string line;
    std::string family, familyType;
    std::set<std::string> seenFamilies, seenSeries;
    // Bounds and counts on this page are not negative, so -1 lies below any real one and stands
    // for "none seen yet".
    double lastBound = -1;
    double lastCumulative = -1;
    double infBucket = -1;
    // That a bucket is absent is known only when its family ends, so this must run before family
    // and familyType are replaced at the next HELP.
    auto closeFamily = [&] {
        if (familyType == "histogram" && infBucket < 0) {
            fault(family + " has no +Inf bucket");
        }
    };
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_match(line, m, help)) {
            closeFamily();
            family = m[1];
            // An empty type means that HELP was read but TYPE was not. The TYPE branch and the
            // sample branch below both rely on it.
            familyType.clear();
            // This also catches a family whose samples are split up: going back to it would need a
            // second HELP, and without one its samples fall under the wrong family.
            if (!seenFamilies.insert(family).second) {
                fault("family twice: " + family);
            }
            // Reset per family, not per label set, so a histogram is expected to have a single run
            // of buckets.
            lastBound = lastCumulative = infBucket = -1;
            continue;
        }
        if (std::regex_match(line, m, type)) {
            if (family != m[1].str() || !familyType.empty()) {
                fault("a TYPE not right after its HELP: " + line);
            }
            familyType = m[2];
            continue;
        }
        if (!std::regex_match(line, m, sample)) {
            fault("not a sample line: " + line);
            continue;
        }
        if (familyType.empty()) {
            fault("a sample before its family's TYPE: " + line);
            continue;
        }
        Series s;
        s.name = m[1];
        std::string labels = m[3];
        std::string rebuilt;
        // The iterator silently skips text that does not match a label. Joining the matches again
        // and comparing with the original shows what was skipped: {code=400} yields no match, and
        // the empty rebuilt text differs from "code=400". Doubled or trailing commas show up in
        // the same way.
        for (std::sregex_iterator i(labels.begin(), labels.end(), label), e; i != e; ++i) {
            if (!s.labels.emplace((*i)[1], (*i)[2]).second) {
                fault("label twice: " + line);
            }
            rebuilt += (rebuilt.empty() ? "" : ",") + i->str();
        }
        if (labels != rebuilt) {
            fault("malformed labels: " + line);
        }
        char* end = nullptr;
        std::string value = m[4];
        s.value = value == "+Inf" ? 1e308 : std::strtod(value.c_str(), &end);
        // strtod stops at the first character it cannot use, so the value is a number only if it
        // stopped at the end of the text: "12x" is a fault.
        if (value != "+Inf" && (end == nullptr || *end != '\0')) {
            fault("not a number: " + line);
        }
        // A series is its line up to the last space, name and labels without the value, so
        // "a_total 1" and "a_total 2" are the same one.
        if (!seenSeries.insert(line.substr(0, line.rfind(' '))).second) {
            fault("series twice: " + line);
        }
        if (familyType == "histogram") {
            if (s.name == family + "_bucket") {
                if (s.labels.count("le") != 1) {
                    fault("a bucket without le: " + line);
                    continue;
                }
                double bound = s.labels["le"] == "+Inf" ? 1e308 : std::atof(s.labels["le"].c_str());
                // Equal bounds are a fault, while equal counts below are not: an empty bucket
                // repeats the count before it. The +Inf bound, as 1e308, has to come last to pass.
                if (bound <= lastBound) {
                    fault("bounds do not rise: " + line);
                }
                if (s.value < lastCumulative) {
                    fault("buckets not cumulative: " + line);
                }
                lastBound = bound;
                lastCumulative = s.value;
                if (s.labels["le"] == "+Inf") {
                    infBucket = s.value;
                }
            } else if (s.name == family + "_count") {
                // Needs the +Inf bucket to come before _count. If there was none, infBucket is
                // still -1 and this reports a fault as well.
                if (infBucket != s.value) {
                    fault("the +Inf bucket is not the count: " + line);
                }
            } else if (s.name != family + "_sum") {
                fault("not a histogram's _bucket, _sum or _count: " + line);
            }
        } else if (s.name != family) {
            fault("a sample of another family inside " + family + ": " + line);
        } else if (s.value < 0) {
            fault("a negative count: " + line);
        }
        all.push_back(s);
    }
    // The last family has no HELP after it to close it.
    closeFamily();
    return all;
}

// Reads a page that must have no fault.
std::vector<Series> ReadSoundExposition(const std::string& text) {
    // Every fault is reported with the whole page, and none stops the test: the samples read are
    // still returned for the caller's own checks.
    std::vector<std::string> faults;
    std::vector<Series> all = ReadExposition(text, &faults);
    for (const std::string& f : faults) {
        ADD_FAILURE() << f << "\n" << text;
    }
    return all;
}

// The labels must match as a whole, not in part, and by their text: le "5" does not find "5.0". A
// missing series is a failure of its own, so expecting 0 also proves that the series is there.
double Value(const std::vector<Series>& all, const std::string& name,
             const std::map<std::string, std::string>& labels = {}) {
    for (const Series& s : all) {
        if (s.name == name && s.labels == labels) {
            return s.value;
        }
    }
    ADD_FAILURE() << "no series " << name;
    return -1;
}

// Series have to exist before their first event; otherwise a rate over them would miss the step
// from nothing to one.
TEST(MetricsText, AnEmptyRegistryShowsEverySeriesAtZero) {
    ReceiverMetrics metrics;
    std::vector<Series> all = ReadSoundExposition(RenderMetricsText(metrics.Snapshot()));
    for (const char* code : {"400", "401", "402", "410", "411", "412", "413", "421", "429", "451", "other"}) {
        EXPECT_EQ(0, Value(all, "tallyform_errors_total", {{"code", code}})) << code;
    }
    for (const char* outcome : {"bye", "peer_closed", "refused", "line_lost", "stopping"}) {
        EXPECT_EQ(0, Value(all, "tallyform_sessions_total", {{"outcome", outcome}})) << outcome;
    }
    EXPECT_EQ(0, Value(all, "tallyform_commit_duration_seconds_bucket", {{"le", "+Inf"}}));
    EXPECT_EQ(0, Value(all, "tallyform_commit_batch_records_count"));
}

TEST(MetricsText, CountsWhatTheSessionsAndTheStoreReport) {
    ReceiverMetrics metrics;
    metrics.SessionOpened();
    metrics.SessionOpened();
    metrics.SessionOpened();
    metrics.SessionClosed();
    // Ending and closing are counted apart: three endings are reported here but one closing, and
    // the open gauge must still show 3 - 1 = 2.
    metrics.SessionEnded(SESSION_BYE);
    metrics.SessionEnded(SESSION_REFUSED);
    metrics.SessionEnded(SESSION_REFUSED);
    metrics.ErrorAnswered(411);
    metrics.ErrorAnswered(411);
    metrics.ErrorAnswered(412);
    metrics.ErrorAnswered(499);  // a code of a later version: counted, not lost
    metrics.RecordHandled(RECORD_STORED);
    metrics.RecordHandled(RECORD_DUPLICATE);
    metrics.RecordHandled(RECORD_DUPLICATE);
    // A group commit of 40 records, two single ones: the bucket a value
    // falls in is the first bound at or above it.
    metrics.CommitObserved(0.0005, 1);
    metrics.CommitObserved(0.003, 40);
    metrics.CommitObserved(12.5, 1);
    std::string text = RenderMetricsText(metrics.Snapshot());
    std::vector<Series> all = ReadSoundExposition(text);

    EXPECT_EQ(2, Value(all, "tallyform_sessions_open"));
    EXPECT_EQ(1, Value(all, "tallyform_sessions_total", {{"outcome", "bye"}}));
    EXPECT_EQ(2, Value(all, "tallyform_sessions_total", {{"outcome", "refused"}}));
    EXPECT_EQ(2, Value(all, "tallyform_errors_total", {{"code", "411"}}));
    EXPECT_EQ(1, Value(all, "tallyform_errors_total", {{"code", "412"}}));
    EXPECT_EQ(1, Value(all, "tallyform_errors_total", {{"code", "other"}}));
    EXPECT_EQ(1, Value(all, "tallyform_records_total", {{"result", "stored"}}));
    EXPECT_EQ(2, Value(all, "tallyform_records_total", {{"result", "duplicate"}}));

    // Traces the three commits: 0.0005 lies on its bound and counts there, 0.003 first counts at
    // 0.005, and 12.5 is above 5 and counts only at +Inf. Each bucket includes those before it,
    // hence 1, 1, 1, 2, 2, 3.
    struct {
        const char* le;
        double cumulative;
    } commit[] = {{"0.0005", 1}, {"0.001", 1}, {"0.002", 1}, {"0.005", 2}, {"5", 2}, {"+Inf", 3}};
    for (const auto& c : commit) {
        EXPECT_EQ(c.cumulative, Value(all, "tallyform_commit_duration_seconds_bucket", {{"le", c.le}}))
            << c.le;
    }
    EXPECT_EQ(std::string::npos, text.find("le=\"0.0001\"")) << "no such bound";
    EXPECT_NE(std::string::npos, text.find("tallyform_commit_duration_seconds_bucket{le=\"0.0005\"} 1\n"))
        << "bounds in their short form\n"
        << text;
    // 0.0005 + 0.003 + 12.5, compared with a tolerance because the sum went through floating point
    // and text.
    EXPECT_NEAR(12.5035, Value(all, "tallyform_commit_duration_seconds_sum"), 1e-6);
    EXPECT_EQ(3, Value(all, "tallyform_commit_duration_seconds_count"));
    // The two single records fall at bound 1; the batch of 40 is above 32 and joins them at 64.
    // The sum is 1 + 40 + 1 = 42.
    EXPECT_EQ(2, Value(all, "tallyform_commit_batch_records_bucket", {{"le", "1"}}));
    EXPECT_EQ(2, Value(all, "tallyform_commit_batch_records_bucket", {{"le", "32"}}));
    EXPECT_EQ(3, Value(all, "tallyform_commit_batch_records_bucket", {{"le", "64"}}));
    EXPECT_EQ(42, Value(all, "tallyform_commit_batch_records_sum"));
}

TEST(MetricsText, TheReaderCatchesAMalformedExposition) {
    // The reader above is what the page is held to: it must refuse these.
    const char* const broken[] = {
        "# HELP a_total x\n# TYPE a_total counter\na_total{code=400} 1\n",   // an unquoted label
        "# HELP a_total x\n# TYPE a_total counter\na_total 1\na_total 2\n",  // one series twice
        "# HELP h x\n# TYPE h histogram\nh_bucket{le=\"1\"} 2\nh_bucket{le=\"+Inf\"} 1\nh_sum 1\nh_count 1\n",
        "# HELP h x\n# TYPE h histogram\nh_bucket{le=\"1\"} 1\nh_sum 1\nh_count 1\n",  // no +Inf bucket
        "a_total 1\n",                                                                 // no TYPE
    };
    for (const char* text : broken) {
        std::vector<std::string> faults;
        ReadExposition(text, &faults);
        // Any fault will do; which one is reported is not compared.
        EXPECT_FALSE(faults.empty()) << "accepted:\n" << text;
    }
}

}  // namespace
