// The overview's data and the product picker's: counts over a time range,
// in the order a reader expects, every day of the range included.
#ifndef TALLYFORM_RECEIVER_CONSOLE_ROUTES_OVERVIEW_H
#define TALLYFORM_RECEIVER_CONSOLE_ROUTES_OVERVIEW_H

#include <map>
#include <string>
#include <vector>

#include "console_pages.h"

class EventLog;
class RegistrationStore;

// GET /api/overview?from=&to=: the registrations received in the range (both
// days included; either end open).
ConsoleReply OverviewRoute(RegistrationStore& store, EventLog& log, const ConsoleParams& params);
// GET /api/products: every product identifier stored, with its count.
ConsoleReply ProductsRoute(RegistrationStore& store, EventLog& log);

// The days from first to last (YYYY-MM-DD, both included) each with its
// count, 0 where counts has none; at most maxDays days from first on.
std::vector<std::pair<std::string, uint64_t>> EveryDay(const std::string& first, const std::string& last,
                                                       const std::map<std::string, uint64_t>& counts,
                                                       int maxDays);
// A share's counts in its natural order (SurveyShareOrder).
std::vector<std::pair<std::string, uint64_t>> InShareOrder(int share,
                                                           const std::map<std::string, uint64_t>& counts);

#endif
