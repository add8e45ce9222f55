// The overview's and the product picker's data.
#include "console_routes_overview.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "console_reports.h"
#include "event_log.h"
#include "registration_query.h"
#include "registration_store.h"

using nlohmann::json;

namespace {

// Answers the console's JSON requests for counts. OverviewRoute parses the date range, has
// BuildOverview count the store, then shapes the result for charts: EveryDay fills in the quiet
// days, InShareOrder arranges the survey labels, and Pairs splits each list into parallel arrays.
// ProductsRoute takes the product counts from the same kind of scan, without a range. When the
// store fails, the log gets the reason and the reply only a general message; a bad range is
// answered with its reason.
const int MostDays = 3660;  // ten years of days on one chart

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
    // January and February count as the last months of the year before, so a leap day falls at the
    // very end of a year.
    y -= m <= 2;
    // Division truncates toward zero; the 399 makes it round down for negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // With months counted from March as 0, (153 * month + 2) / 5 gives the days before that month:
    // 0 for March, 31 for April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, or 146097 days. 1970-01-01 becomes year 1969, era 4, day 135080 of the
    // era: 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

std::string CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. The era's last day, 146096, becomes 146096 -
    // 100 + 4 - 1 = 145999 and gives year 399; undivided corrections left out, it would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // Undoes the March start: January and February belong to the next calendar year.
    const int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
    char text[48];
    // The remainders bound the width of each number so the text fits the buffer; for years 0 to
    // 9999 they change nothing.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(y % 10000), m % 100, d % 100);
    return text;
}

// Reads by position, and std::stoi throws on text without a number, so iso must have passed
// IsIsoDate first, as EveryDay sees to.
int64_t DayNumber(const std::string& iso) {
    return DaysFromCivil(std::stoi(iso.substr(0, 4)), static_cast<unsigned>(std::stoi(iso.substr(5, 2))),
                         static_cast<unsigned>(std::stoi(iso.substr(8, 2))));
}

// Matches every label that begins with Unknown, but Not answered only as a whole.
bool IsCatchAll(const std::string& label) {
    return label.rfind("Unknown", 0) == 0 || label == "Not answered";
}

// labels[i] belongs to counts[i], in the order given. No pairs give two empty arrays, not null.
json Pairs(const std::vector<std::pair<std::string, uint64_t>>& pairs) {
    json labels = json::array();
    json counts = json::array();
    for (const auto& p : pairs) {
        labels.push_back(p.first);
        counts.push_back(p.second);
    }
    return json{{"labels", labels}, {"counts", counts}};
}

ConsoleReply JsonReply(int status, const json& body) {
    ConsoleReply r;
    r.status = status;
    r.type = "application/json; charset=utf-8";
    // By default dump throws on invalid UTF-8, which stored text might hold; replace writes the
    // replacement character instead.
    r.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    return r;
}

}  // namespace

std::vector<std::pair<std::string, uint64_t>> EveryDay(const std::string& first, const std::string& last,
                                                       const std::map<std::string, uint64_t>& counts,
                                                       int maxDays) {
    std::vector<std::pair<std::string, uint64_t>> days;
    // OverviewRoute passes empty strings when there is nothing to date the chart by; they must not
    // reach DayNumber.
    if (!IsIsoDate(first) || !IsIsoDate(last)) {
        return days;
    }
    int64_t from = DayNumber(first);
    // The cut falls at the late end: from 2026-01-01 with maxDays 3, the last day is 2026-01-03.
    // When last lies before first, the loop does not run.
    int64_t to = std::min(DayNumber(last), from + maxDays - 1);
    for (int64_t d = from; d <= to; ++d) {
        std::string day = CivilFromDays(d);
        auto it = counts.find(day);
        days.emplace_back(day, it == counts.end() ? 0 : it->second);
    }
    return days;
}

std::vector<std::pair<std::string, uint64_t>> InShareOrder(int share,
                                                           const std::map<std::string, uint64_t>& counts) {
    std::vector<std::string> order = SurveyShareOrder(share);
    std::vector<std::pair<std::string, uint64_t>> known;
    std::vector<std::pair<std::string, uint64_t>> others;  // alphabetical, as the map holds them
    std::vector<std::pair<std::string, uint64_t>> catchAll;
    for (const std::string& label : order) {
        auto it = counts.find(label);
        if (it != counts.end()) {
            (IsCatchAll(label) ? catchAll : known).push_back(*it);
        }
    }
    // Labels the order does not name are still added, so the chart's counts keep their sum.
    for (const auto& c : counts) {
        if (std::find(order.begin(), order.end(), c.first) == order.end()) {
            (IsCatchAll(c.first) ? catchAll : others).push_back(c);
        }
    }
    known.insert(known.end(), others.begin(), others.end());
    known.insert(known.end(), catchAll.begin(), catchAll.end());
    return known;
}

ConsoleReply OverviewRoute(RegistrationStore& store, EventLog& log, const ConsoleParams& params) {
    RegistrationFilter range;
    std::string error;
    // Other parameters, such as a name filter, are dropped before parsing, so they cannot narrow
    // the counts.
    ConsoleParams dates;
    for (const auto& p : params) {
        if (p.first == "from" || p.first == "to") {
            dates.insert(p);
        }
    }
    if (!ParseRegistrationFilter(dates, false, &range, &error)) {
        return JsonReply(400, json{{"error", error}});
    }
    Overview o;
    if (!BuildOverview(store, range, &o, &error)) {
        log.Write("console: the overview failed: " + error);
        return JsonReply(500, json{{"error", "the overview failed"}});
    }
    // Every day of the range, or of the first to the last registration,
    // the quiet ones too; an open end stops at today.
    std::string first = !range.fromDate.empty() ? range.fromDate
                        : o.perDay.empty()      ? std::string()
                                                : o.perDay.begin()->first;
    std::string today = UtcNowIso8601().substr(0, 10);
    // ISO dates compare as text in date order. With from=2026-12-01, no end, today 2026-12-24 and
    // the latest registration on the 20th, the chart runs on to the 24th with zeros.
    std::string last = !range.toDate.empty() ? range.toDate
                       : !range.fromDate.empty()
                           ? std::max(today, o.perDay.empty() ? today : o.perDay.rbegin()->first)
                       : o.perDay.empty() ? std::string()
                                          : o.perDay.rbegin()->first;
    json shares = json::object();
    for (int s = 0; s < SHARE_COUNT; ++s) {
        json share = Pairs(InShareOrder(s, o.shares[s]));
        share["title"] = SurveyShareTitle(s);
        shares[SurveyShareKey(s)] = share;
    }
    std::vector<std::pair<std::string, uint64_t>> products(o.perProduct.begin(), o.perProduct.end());
    // The products arrive sorted by name from the map, and a stable sort keeps that order among
    // equal counts.
    std::stable_sort(
        products.begin(), products.end(),
        [](const std::pair<std::string, uint64_t>& a, const std::pair<std::string, uint64_t>& b) {
            return a.second > b.second;  // the most registered first
        });
    return JsonReply(200, json{{"registrations", o.registrations},
                               {"with_hardware", o.withHardware},
                               {"from", range.fromDate},
                               {"to", range.toDate},
                               {"per_day", Pairs(EveryDay(first, last, o.perDay, MostDays))},
                               {"per_product", Pairs(products)},
                               {"shares", shares}});
}

// Scans the whole store on each request; the list comes out in the map's order, by product name,
// not by count.
ConsoleReply ProductsRoute(RegistrationStore& store, EventLog& log) {
    Overview o;
    std::string error;
    if (!BuildOverview(store, RegistrationFilter(), &o, &error)) {
        log.Write("console: listing the products failed: " + error);
        return JsonReply(500, json{{"error", "listing the products failed"}});
    }
    json products = json::array();
    for (const auto& p : o.perProduct) {
        products.push_back(json{{"product", p.first}, {"count", p.second}});
    }
    return JsonReply(200, json{{"products", products}});
}
