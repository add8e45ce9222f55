// The console's pages as the server writes them: the frame every page shares,
// the login pages and the page for an address that names nothing. Every
// value put into a page is HTML-escaped.
#ifndef TALLYFORM_RECEIVER_CONSOLE_PAGES_H
#define TALLYFORM_RECEIVER_CONSOLE_PAGES_H

#include <map>
#include <string>
#include <utility>
#include <vector>

// One answer of a route, before the server sends it.
struct ConsoleReply {
    int status = 200;
    std::string type = "text/html; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

typedef std::multimap<std::string, std::string> ConsoleParams;

// A whole page: title, the signed-in navigation when signedIn, the body; a
// page named by script ("list", "record", "overview", ...) loads the
// console's scripts and says its name in the body's data-page.
std::string ConsolePage(const std::string& title, const std::string& body, bool signedIn,
                        const std::string& script);
std::string LoginPage(const std::string& message);
// The page that turns a one-time login link into a session, with a button,
// so that nothing that merely fetches the link (a preview) uses it up.
std::string LoginLinkPage(const std::string& token);
std::string NotFoundPage(bool signedIn);
// The bodies of the pages the script fills from the JSON API.
std::string ListPageBody();
std::string OverviewPageBody();

// The list's state kept across pages (filter, order, page, page size) as a
// query string without '?': what "Back to the list" and the record's
// neighbours carry. Other parameters are left out.
std::string ListContext(const ConsoleParams& params);

// A redirect to location (same site).
ConsoleReply SeeOther(const std::string& location);

#endif
