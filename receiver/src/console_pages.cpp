// The server-written pages.
#include "console_pages.h"

#include "html_text.h"
#include "url_form_text.h"

// Builds the console's HTML as strings, by plain concatenation. ConsolePage is the frame:
// LoginPage, LoginLinkPage and NotFoundPage pass their bodies through it, while ListPageBody and
// OverviewPageBody return a bare body for a caller to wrap. The frame escapes the title and the
// script name but inserts body as it stands, so whoever builds a body must escape the values in it
// first. ListContext and SeeOther serve the routes: one carries the list's state from page to
// page, the other answers with a redirect. Nothing is remembered between calls.
std::string ConsolePage(const std::string& title, const std::string& body, bool signedIn,
                        const std::string& script) {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<title>" +
        HtmlEscape(title) +
        " - Tallyform console</title>"
        "<link rel=\"icon\" href=\"/static/favicon.svg\" type=\"image/svg+xml\">"
        "<link rel=\"stylesheet\" href=\"/static/console.css\">";
    // An empty script name means a page without scripts: neither file is loaded, and data-page
    // below comes out empty. Both are deferred, so they run after the document is parsed and in
    // this order, chart.js before console.js.
    if (!script.empty()) {
        html += "<script src=\"/static/chart.js\" defer></script>";
        html += "<script src=\"/static/console.js\" defer></script>";
    }
    html += "</head><body data-page=\"" + HtmlEscape(script) +
            "\"><header><span class=\"brand\">Tallyform registrations</span>";
    // The caller vouches for signedIn; no session is looked at here. Logging out is a form that
    // posts, so merely fetching an address from the navigation does not trigger it.
    if (signedIn) {
        html +=
            "<nav><a href=\"/\">Registrations</a><a href=\"/overview\">Overview</a>"
            "<form method=\"post\" action=\"/logout\" class=\"logout\">"
            "<button type=\"submit\" id=\"logout\">Log out</button></form></nav>";
    }
    return html + "</header><main>" + body + "</main></body></html>\n";
}

// The message is taken as plain text and escaped here, so a caller must not escape it first. When
// it is empty the paragraph is left out, and no element with the id login-error exists.
std::string LoginPage(const std::string& message) {
    std::string body = "<h1>Log in</h1>";
    if (!message.empty()) {
        body += "<p class=\"error\" id=\"login-error\">" + HtmlEscape(message) + "</p>";
    }
    body +=
        "<form method=\"post\" action=\"/login\" class=\"login\">"
        "<label for=\"password\">Password</label> "
        "<input type=\"password\" id=\"password\" name=\"password\" autofocus autocomplete=\"current-password\"> "
        "<button type=\"submit\" id=\"login\">Log in</button></form>"
        "<p class=\"note\">Locked out or password forgotten? On the receiver's machine, "
        "<code>tallyform-receiver login-link</code> prints a link that logs you in once.</p>";
    // Without a script name the form is posted by the browser alone, so logging in does not depend
    // on JavaScript.
    return ConsolePage("Log in", body, false, "");
}

// Showing the page only copies the token into a hidden field; the button's POST to /login-link
// sends it on. The token's form is not checked here, so the escaping matters: a quote in it would
// otherwise end the value attribute.
std::string LoginLinkPage(const std::string& token) {
    std::string body =
        "<h1>Log in with a link</h1><p>This link logs you in once and then no longer works.</p>"
        "<form method=\"post\" action=\"/login-link\" class=\"login\">"
        "<input type=\"hidden\" name=\"token\" value=\"" +
        HtmlEscape(token) +
        "\">"
        "<button type=\"submit\" id=\"login-link\">Log in</button></form>";
    return ConsolePage("Log in", body, false, "");
}

std::string NotFoundPage(bool signedIn) {
    std::string body =
        "<h1>Nothing here</h1><p id=\"not-found\">The console has no page at this address.</p>"
        "<p><a href=\"/\">Go to the registrations</a></p>";
    return ConsolePage("Not found", body, signedIn, "");
}

// Walks the fixed key list instead of params, so the result has the same order however the request
// was written, and keys outside the list fall away. For example page=2, receipt=7 and name=Ann
// give name=Ann&page=2.
std::string ListContext(const ConsoleParams& params) {
    static const char* const kept[] = {"name", "product", "from", "to", "sort", "order", "page", "per-page"};
    std::string query;
    for (const char* key : kept) {
        // A key given twice contributes a single value. An empty value counts as missing, so a
        // filter form sent with blank fields leaves no bare name= behind in the links.
        auto it = params.find(key);
        if (it != params.end() && !it->second.empty()) {
            // The keys are literals that need no encoding, but an & or = inside a value would
            // split the query. The result is encoded for an address, not for HTML: put into an
            // attribute, it still has to be escaped.
            query += (query.empty() ? "" : "&") + std::string(key) + "=" + FormEncode(it->second);
        }
    }
    return query;
}

// Status 303 makes the browser fetch location with GET, so reloading the page it lands on does not
// repeat the POST. The location goes into the header unchanged; values inside it must already be
// encoded.
ConsoleReply SeeOther(const std::string& location) {
    ConsoleReply r;
    r.status = 303;
    r.type = "text/plain; charset=utf-8";
    r.headers.emplace_back("Location", location);
    return r;
}

// The form's field names match keys that ListContext keeps, so a search survives the trip to a
// record and back. The page number is deliberately not a field: a new search sends none and does
// not stay on a page of the old result.
std::string ListPageBody() {
    static const struct {
        const char* sort;  // the API's sort name; empty: not sortable
        const char* title;
    } columns[] = {{"receipt", "Receipt"},       {"received", "Received"},       {"product", "Product"},
                   {"first_name", "First name"}, {"last_name", "Last name"},     {"city", "City"},
                   {"country", "Country"},       {"disclosure", "Third parties"}};
    std::string head;
    // The sort name is used twice per column: city becomes data-sort on the header cell and the id
    // sort-city on its link. Both go in unescaped, which holds as long as the table above consists
    // of plain literals.
    for (const auto& c : columns) {
        head += std::string("<th data-sort=\"") + c.sort + "\"><a class=\"sort\" id=\"sort-" + c.sort +
                "\" href=\"#\">" + c.title + "</a></th>";
    }
    return "<h1>Registrations</h1>"
           "<p id=\"notice\" class=\"notice\" hidden></p>"
           "<form method=\"get\" action=\"/\" class=\"filter\" id=\"filter\">"
           "<label>Name <input type=\"search\" name=\"name\" id=\"f-name\" maxlength=\"64\"></label> "
           "<label>Product <input type=\"search\" name=\"product\" id=\"f-product\" maxlength=\"64\" "
           "list=\"product-choices\" autocomplete=\"off\"></label><datalist id=\"product-choices\"></datalist> "
           "<label>From <input type=\"date\" name=\"from\" id=\"f-from\"></label> "
           "<label>To <input type=\"date\" name=\"to\" id=\"f-to\"></label> "
           "<label>Per page <select name=\"per-page\" id=\"f-per-page\">"
           "<option>25</option><option selected>50</option><option>100</option><option>200</option></select></label> "
           "<input type=\"hidden\" name=\"sort\" id=\"f-sort\"><input type=\"hidden\" name=\"order\" id=\"f-order\">"
           "<button type=\"submit\" id=\"f-search\">Search</button> "
           "<a id=\"f-clear\" class=\"button\" href=\"/\">Clear filters</a></form>"
           "<p class=\"exports\"><a id=\"export-full\" href=\"/export.csv?kind=full\">Download CSV (all shown)</a> "
           "<a id=\"export-third-party\" href=\"/export.csv?kind=third-party\">Download third-party export (CSV)</a></p>"
           "<p id=\"summary\" class=\"summary\"></p>"
           "<div id=\"empty\" class=\"empty\" hidden></div>"
           "<table id=\"registrations\"><thead><tr>" +
           head +
           "</tr></thead><tbody></tbody></table>"
           "<p class=\"pager\"><a id=\"page-prev\" href=\"#\" hidden>Newer</a> <span id=\"page-at\"></span> "
           "<a id=\"page-next\" href=\"#\" hidden>Older</a></p>"
           "<p class=\"note\">Times are in this browser's time zone; hold the pointer over one for UTC. "
           "Third parties: the answer to the disclosure question, as the player sent it with the registration "
           "or as typed in from a mailed card on the registration's page; only registrations answered Yes go "
           "into the third-party export.</p>";
}

// Each key is the stem of several ids: per-day gives section-per-day, range-per-day, total-per-day
// and chart-per-day, besides the select's data-chart. Keys must therefore be unique and fit for
// use in an id.
std::string OverviewPageBody() {
    static const struct {
        const char* key;
        const char* title;
    } chartRows[] = {{"per-day", "Registrations per day"},
                     {"per-product", "Registrations per product"},
                     {"processor", "Processor"},
                     {"memory", "Memory"},
                     {"display", "Display"},
                     {"sound_card", "Sound card"},
                     {"mouse", "Mouse"},
                     {"windows", "Windows version"}};
    std::string charts;
    for (const auto& c : chartRows) {
        std::string key = c.key;
        // A range's value is a number of days or the word all; twelve months are sent as 365 days,
        // leap year or not.
        charts += "<section id=\"section-" + key + "\"><h2>" + c.title +
                  "</h2>"
                  "<label class=\"range\">Time <select class=\"range\" id=\"range-" +
                  key + "\" data-chart=\"" + key +
                  "\"><option value=\"all\">All time</option><option value=\"7\">Last 7 days</option>"
                  "<option value=\"30\">Last 30 days</option><option value=\"90\">Last 90 days</option>"
                  "<option value=\"365\">Last 12 months</option></select></label>"
                  "<p class=\"chart-total\" id=\"total-" +
                  key +
                  "\"></p>"
                  "<canvas id=\"chart-" +
                  key + "\"></canvas></section>";
    }
    return "<h1>Overview</h1><p id=\"overview-summary\" class=\"summary\"></p><div id=\"empty\" class=\"empty\" hidden></div>"
           "<div class=\"charts\">" +
           charts +
           "</div><p class=\"note\">Each chart has its own time range "
           "(days in UTC). The survey's shares count only registrations whose hardware information was "
           "included; the legends give each count and its share of the chart's total.</p>";
}
