// The console's HTTP side. Pages are fixed HTML; the list and the overview
// fill themselves from the JSON API with textContent in the browser, the
// record page is written here with every value escaped. Every response
// forbids loading anything from another host. The handlers are named
// functions in one route table; the connections are the receiver's HTTP
// server's, and the handlers run on its worker pool.
#include "console_server.h"

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "console_assets.h"
#include "console_disclosure.h"
#include "console_http.h"
#include "console_reports.h"
#include "event_log.h"
#include "html_text.h"
#include "http_server.h"
#include "protocol/record_fields_text.h"
#include "registration_store.h"
#include "url_form_text.h"

using nlohmann::json;

namespace {

const char kCookie[] = "tallyform_session";
const char kSecurityPolicy[] =
    "default-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string HostText(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

std::string Dump(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The token of the session cookie, or empty.
std::string SessionCookie(const httplib::Request& req) {
    std::string cookies = req.get_header_value("Cookie");
    std::string key = std::string(kCookie) + "=";
    size_t start = 0;
    while (start < cookies.size()) {
        size_t end = cookies.find(';', start);
        if (end == std::string::npos) {
            end = cookies.size();
        }
        std::string pair = cookies.substr(start, end - start);
        size_t b = pair.find_first_not_of(' ');
        if (b != std::string::npos && pair.compare(b, key.size(), key) == 0) {
            return pair.substr(b + key.size());
        }
        start = end + 1;
    }
    return std::string();
}

std::multimap<std::string, std::string> Params(const httplib::Request& req) {
    return std::multimap<std::string, std::string>(req.params.begin(), req.params.end());
}

std::string Page(const std::string& title, const std::string& body, bool signedIn,
                 const std::string& script) {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<title>" + HtmlEscape(title) + " - Tallyform console</title>"
        "<link rel=\"stylesheet\" href=\"/static/console.css\">";
    if (!script.empty()) {
        html += "<script src=\"/static/chart.js\" defer></script>";
        html += "<script src=\"/static/console.js\" defer></script>";
    }
    html += "</head><body data-page=\"" + HtmlEscape(script) + "\"><header><span class=\"brand\">Tallyform registrations</span>";
    if (signedIn) {
        html += "<nav><a href=\"/\">Registrations</a><a href=\"/overview\">Overview</a>"
                "<form method=\"post\" action=\"/logout\" class=\"logout\">"
                "<button type=\"submit\" id=\"logout\">Log out</button></form></nav>";
    }
    return html + "</header><main>" + body + "</main></body></html>\n";
}

std::string LoginPage(const std::string& message) {
    std::string body = "<h1>Log in</h1>";
    if (!message.empty()) {
        body += "<p class=\"error\" id=\"login-error\">" + HtmlEscape(message) + "</p>";
    }
    body += "<form method=\"post\" action=\"/login\" class=\"login\">"
            "<label for=\"password\">Password</label> "
            "<input type=\"password\" id=\"password\" name=\"password\" autofocus autocomplete=\"current-password\"> "
            "<button type=\"submit\" id=\"login\">Log in</button></form>";
    return Page("Log in", body, false, "");
}

const char kListBody[] =
    "<h1>Registrations</h1>"
    "<form method=\"get\" action=\"/\" class=\"filter\" id=\"filter\">"
    "<label>Name <input type=\"search\" name=\"name\" id=\"f-name\" maxlength=\"64\"></label> "
    "<label>Product <input type=\"search\" name=\"product\" id=\"f-product\" maxlength=\"64\"></label> "
    "<label>From <input type=\"date\" name=\"from\" id=\"f-from\"></label> "
    "<label>To <input type=\"date\" name=\"to\" id=\"f-to\"></label> "
    "<button type=\"submit\" id=\"f-search\">Search</button></form>"
    "<p class=\"exports\"><a id=\"export-full\" href=\"/export.csv?kind=full\">Download CSV (all shown)</a> "
    "<a id=\"export-third-party\" href=\"/export.csv?kind=third-party\">Download third-party export (CSV)</a></p>"
    "<p id=\"summary\" class=\"summary\"></p>"
    "<table id=\"registrations\"><thead><tr><th>Receipt</th><th>Received (UTC)</th><th>Product</th>"
    "<th>First name</th><th>Last name</th><th>City</th><th>Country</th><th>Third parties</th></tr></thead>"
    "<tbody></tbody></table>"
    "<p class=\"pager\"><a id=\"page-prev\" href=\"#\" hidden>Newer</a> <span id=\"page-at\"></span> "
    "<a id=\"page-next\" href=\"#\" hidden>Older</a></p>"
    "<p class=\"note\">Third parties: the answer to the disclosure question, as the player sent it with the "
    "registration or as typed in from a mailed card on the registration's page; only registrations answered "
    "Yes go into the third-party export.</p>";

const char kOverviewBody[] =
    "<h1>Overview</h1><p id=\"overview-summary\" class=\"summary\"></p>"
    "<div class=\"charts\">"
    "<section><h2>Registrations per day</h2><canvas id=\"chart-per-day\"></canvas></section>"
    "<section><h2>Registrations per product</h2><canvas id=\"chart-per-product\"></canvas></section>"
    "<section><h2>Processor</h2><canvas id=\"chart-processor\"></canvas></section>"
    "<section><h2>Memory</h2><canvas id=\"chart-memory\"></canvas></section>"
    "<section><h2>Display</h2><canvas id=\"chart-display\"></canvas></section>"
    "<section><h2>Sound card</h2><canvas id=\"chart-sound_card\"></canvas></section>"
    "<section><h2>Mouse</h2><canvas id=\"chart-mouse\"></canvas></section>"
    "<section><h2>Windows version</h2><canvas id=\"chart-windows\"></canvas></section>"
    "</div><p class=\"note\">The survey's shares count only registrations whose hardware information was "
    "included.</p>";

std::string RecordBody(const StoredRegistration& r, const std::vector<AuditEntry>& trail) {
    std::string b = "<h1>Registration " + std::to_string(r.receipt) + "</h1>"
                    "<table id=\"record-meta\" class=\"record\"><tbody>";
    auto row = [&b](const std::string& name, const std::string& value, const std::string& id) {
        b += "<tr><th>" + HtmlEscape(name) + "</th><td id=\"" + id + "\">" + HtmlEscape(value) + "</td></tr>";
    };
    row("receipt", std::to_string(r.receipt), "meta-receipt");
    row("received (UTC)", r.received, "meta-received");
    row("product identifier", r.product, "meta-product");
    row("sent from", r.peer, "meta-peer");
    row("disclose to third parties", DisclosureText(r.disclosure), "meta-disclosure");
    b += "</tbody></table><h2>Record fields</h2><table id=\"record-fields\" class=\"record\"><thead><tr>"
         "<th>#</th><th>Field</th><th>Value</th></tr></thead><tbody>";
    for (int i = 0; i < RECORD_FIELD_COUNT; ++i) {
        std::string value = static_cast<size_t>(i) < r.fields.size() ? r.fields[static_cast<size_t>(i)] : "";
        b += "<tr><td>" + std::to_string(kRecordFields[i].number) + "</td><th>" +
             HtmlEscape(kRecordFields[i].name) + "</th><td id=\"field-" +
             std::to_string(kRecordFields[i].number) + "\">" + HtmlEscape(value) + "</td></tr>";
    }
    return b + "</tbody></table>" + DisclosureSectionHtml(r, trail) + "<p><a href=\"/\">Back to the list</a></p>";
}

json RegistrationSummary(const StoredRegistration& r) {
    auto field = [&r](size_t number) { return number <= r.fields.size() ? r.fields[number - 1] : ""; };
    return json{{"receipt", r.receipt},         {"received", r.received},
                {"product", r.product},         {"product_code", field(1)},
                {"first_name", field(2)},       {"last_name", field(3)},
                {"city", field(5)},             {"country", field(8)},
                {"disclosure", DisclosureText(r.disclosure)},
                {"disclosure_source", r.discloseSource}};
}

json CountsJson(const std::map<std::string, uint64_t>& counts) {
    json labels = json::array();
    json values = json::array();
    for (const auto& c : counts) {
        labels.push_back(c.first);
        values.push_back(c.second);
    }
    return json{{"labels", labels}, {"counts", values}};
}

}  // namespace

struct ConsoleServer::Impl {
    ConsoleOptions options;
    RegistrationStore& store;
    EventLog& log;
    std::unique_ptr<HttpServer> ownServer;   // when the options name none
    unsigned short port = 0;                 // in clear
    unsigned short httpsPort = 0;            // over TLS; 0: none
    std::string chartScript;
    LoginLimiter limiter;
    std::mutex loginMutex;
    SessionTable sessions;
    std::vector<std::string> allowedHosts;   // Host header values answered; empty: any

    Impl(const ConsoleOptions& o, RegistrationStore& s, EventLog& l)
        : options(o), store(s), log(l), limiter(o.loginLimits), sessions(o.sessionLimits) {}

    void Secure(httplib::Response& res) {
        res.set_header("Content-Security-Policy", kSecurityPolicy);
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("X-Frame-Options", "DENY");
        // same-origin, not no-referrer: under no-referrer a browser sends "Origin:
        // null" with the login form, which the origin check must refuse.
        res.set_header("Referrer-Policy", "same-origin");
        res.set_header("Cache-Control", "no-store");
    }

    bool SignedIn(const httplib::Request& req) {
        std::string token = SessionCookie(req);
        return !token.empty() && sessions.Touch(token, NowMs());
    }

    bool HostAllowed(const httplib::Request& req) {
        if (allowedHosts.empty()) {
            return true;
        }
        std::string host = req.get_header_value("Host");
        for (const std::string& h : allowedHosts) {
            if (host == h) {
                return true;
            }
        }
        return false;
    }

    // A change (login, logout) from a page of another origin is refused,
    // besides what SameSite=Strict keeps away.
    bool SameOrigin(const httplib::Request& req) {
        if (!req.has_header("Origin")) {
            return true;
        }
        std::string origin = req.get_header_value("Origin");
        std::string scheme = OverTls(req) ? "https://" : "http://";
        return origin.rfind(scheme, 0) == 0 && origin.substr(scheme.size()) == req.get_header_value("Host");
    }

    bool OverTls(const httplib::Request& req) const {
        return httpsPort != 0 && req.local_port == httpsPort;
    }

    void Html(httplib::Response& res, int status, const std::string& html) {
        res.status = status;
        res.set_content(html, "text/html; charset=utf-8");
    }

    void Json(httplib::Response& res, int status, const json& body) {
        res.status = status;
        res.set_content(Dump(body), "application/json; charset=utf-8");
    }

    void Fail(httplib::Response& res, const std::string& what, const std::string& error) {
        log.Write("console: " + what + " failed: " + error);
        Json(res, 500, json{{"error", what + " failed"}});
    }

    // Answers what no page may be reached without: the address check and
    // the login. True when it answered.
    bool PreRoute(const httplib::Request& req, httplib::Response& res);

    // The pages, the API and the files, one function each (kConsoleRoutes).
    void GetLogin(const httplib::Request& req, httplib::Response& res);
    void PostLogin(const httplib::Request& req, httplib::Response& res);
    void PostLogout(const httplib::Request& req, httplib::Response& res);
    void GetList(const httplib::Request& req, httplib::Response& res);
    void GetOverview(const httplib::Request& req, httplib::Response& res);
    void GetRecord(const httplib::Request& req, httplib::Response& res);
    void PostDisclosure(const httplib::Request& req, httplib::Response& res);
    void GetConsoleScript(const httplib::Request& req, httplib::Response& res);
    void GetConsoleStyle(const httplib::Request& req, httplib::Response& res);
    void GetChartScript(const httplib::Request& req, httplib::Response& res);
    void GetRegistrations(const httplib::Request& req, httplib::Response& res);
    void GetRegistration(const httplib::Request& req, httplib::Response& res);
    void GetOverviewData(const httplib::Request& req, httplib::Response& res);
    void GetExport(const httplib::Request& req, httplib::Response& res);

    // One request from a listener on localPort: checks, route, answer.
    void Serve(const HttpRequest& request, unsigned short localPort, HttpResponse* response);
    bool Listen(HttpServer& server, const std::string& host, unsigned short wanted,
                const std::shared_ptr<TlsCredentials>& tls, unsigned short* bound, std::string* error);
};

bool ConsoleServer::Impl::PreRoute(const httplib::Request& req, httplib::Response& res) {
    Secure(res);
    if (!HostAllowed(req)) {
        res.status = 421;
        res.set_content("This console answers only as " + allowedHosts.front() + "\n", "text/plain");
        return true;
    }
    bool open = req.path == "/login" || req.path == "/static/console.css";
    if (!open && !SignedIn(req)) {
        if (req.path.rfind("/api/", 0) == 0 || req.method != "GET") {
            Json(res, 401, json{{"error", "log in first"}});
        } else {
            res.status = 303;
            res.set_header("Location", "/login");
        }
        return true;
    }
    return false;
}

void ConsoleServer::Impl::GetLogin(const httplib::Request&, httplib::Response& res) {
    Html(res, 200, LoginPage(""));
}

void ConsoleServer::Impl::PostLogin(const httplib::Request& req, httplib::Response& res) {
    const std::string address = req.remote_addr;
    int64_t waitMs = 0;
    if (!SameOrigin(req)) {
        Html(res, 403, LoginPage("This login came from another site and was refused."));
        return;
    }
    // One login at a time: attempts sent together from one address
    // each see the lock the one before them earned.
    std::lock_guard<std::mutex> serial(loginMutex);
    if (!limiter.MayTry(address, NowMs(), &waitMs)) {
        long seconds = static_cast<long>((waitMs + 999) / 1000);
        res.set_header("Retry-After", std::to_string(seconds));
        log.Write("console: login from " + address + " refused, locked for " + std::to_string(seconds) + " s");
        Html(res, 429, LoginPage("Too many wrong passwords from your address: try again in " +
                                 std::to_string(seconds) + " seconds."));
        return;
    }
    bool found = false;
    std::string password = FormValue(req.body, "password", &found);
    std::string hash;
    std::string error;
    if (!ReadPasswordFile(options.passwordFile, &hash, &error)) {
        log.Write("console: " + error);
        Html(res, 503, LoginPage("The console has no password set."));
        return;
    }
    if (!found || !CheckConsolePassword(password, hash)) {
        limiter.Failed(address, NowMs());
        log.Write("console: wrong password from " + address);
        Html(res, 401, LoginPage("Wrong password."));
        return;
    }
    limiter.Succeeded(address);
    std::string token = sessions.Create(NowMs());
    if (token.empty()) {
        Html(res, 500, LoginPage("No session could be made."));
        return;
    }
    log.Write("console: login from " + address);
    res.set_header("Set-Cookie", std::string(kCookie) + "=" + token +
                                     "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" +
                                     std::to_string(options.sessionLimits.longestMs / 1000));
    res.status = 303;
    res.set_header("Location", "/");
}

void ConsoleServer::Impl::PostLogout(const httplib::Request& req, httplib::Response& res) {
    if (!SameOrigin(req)) {
        Json(res, 403, json{{"error", "refused"}});
        return;
    }
    sessions.End(SessionCookie(req));
    res.set_header("Set-Cookie", std::string(kCookie) + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
    res.status = 303;
    res.set_header("Location", "/login");
}

void ConsoleServer::Impl::GetList(const httplib::Request&, httplib::Response& res) {
    Html(res, 200, Page("Registrations", kListBody, true, "list"));
}

void ConsoleServer::Impl::GetOverview(const httplib::Request&, httplib::Response& res) {
    Html(res, 200, Page("Overview", kOverviewBody, true, "overview"));
}

void ConsoleServer::Impl::GetRecord(const httplib::Request& req, httplib::Response& res) {
    std::string text = req.get_param_value("receipt");
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoull(text) > 0xFFFFFFFFull) {
        Html(res, 400, Page("No such registration", "<h1>No such registration</h1>", true, ""));
        return;
    }
    StoredRegistration r;
    bool found = false;
    std::string error;
    if (!store.Get(static_cast<uint32_t>(std::stoull(text)), &r, &found, &error)) {
        log.Write("console: reading a registration failed: " + error);
        Html(res, 500, Page("Error", "<h1>The registration could not be read</h1>", true, ""));
        return;
    }
    if (!found) {
        Html(res, 404, Page("No such registration", "<h1>No such registration</h1>", true, ""));
        return;
    }
    std::vector<AuditEntry> trail;
    if (!store.AuditTrail(r.receipt, &trail, &error)) {
        log.Write("console: reading the audit trail failed: " + error);
        Html(res, 500, Page("Error", "<h1>The registration could not be read</h1>", true, ""));
        return;
    }
    Html(res, 200, Page("Registration " + text, RecordBody(r, trail), true, "record"));
}

// The record page's form: the maker's answer for a mailed card.
void ConsoleServer::Impl::PostDisclosure(const httplib::Request& req, httplib::Response& res) {
    if (!SameOrigin(req)) {
        Json(res, 403, json{{"error", "refused"}});
        return;
    }
    DisclosureFormResult done = ApplyDisclosureForm(store, log, req.body, req.remote_addr);
    if (done.status != 303) {
        Html(res, done.status, Page("Not recorded", "<h1>Not recorded</h1><p class=\"error\">" +
                                                       HtmlEscape(done.message) + "</p>", true, ""));
        return;
    }
    res.status = 303;
    res.set_header("Location", "/record?receipt=" + std::to_string(done.receipt));
}

void ConsoleServer::Impl::GetConsoleScript(const httplib::Request&, httplib::Response& res) {
    res.set_content(kConsoleScript, "text/javascript; charset=utf-8");
}

void ConsoleServer::Impl::GetConsoleStyle(const httplib::Request&, httplib::Response& res) {
    res.set_content(kConsoleStyle, "text/css; charset=utf-8");
}

void ConsoleServer::Impl::GetChartScript(const httplib::Request&, httplib::Response& res) {
    res.set_content(chartScript, "text/javascript; charset=utf-8");
}

void ConsoleServer::Impl::GetRegistrations(const httplib::Request& req, httplib::Response& res) {
    RegistrationFilter filter;
    std::string error;
    if (!ParseRegistrationFilter(Params(req), true, &filter, &error)) {
        Json(res, 400, json{{"error", error}});
        return;
    }
    json rows = json::array();
    uint64_t total = 0;
    if (!store.Find(filter, [&rows](const StoredRegistration& r) {
            rows.push_back(RegistrationSummary(r));
            return true;
        }, &total, &error)) {
        Fail(res, "listing", error);
        return;
    }
    Json(res, 200, json{{"total", total}, {"offset", filter.offset}, {"per_page", filter.limit},
                        {"rows", rows}});
}

void ConsoleServer::Impl::GetRegistration(const httplib::Request& req, httplib::Response& res) {
    unsigned long long receipt = std::stoull(req.matches[1].str());
    StoredRegistration r;
    bool found = false;
    std::string error;
    if (receipt > 0xFFFFFFFFull) {
        Json(res, 404, json{{"error", "no such registration"}});
        return;
    }
    if (!store.Get(static_cast<uint32_t>(receipt), &r, &found, &error)) {
        Fail(res, "reading", error);
        return;
    }
    if (!found) {
        Json(res, 404, json{{"error", "no such registration"}});
        return;
    }
    json fields = json::array();
    for (int i = 0; i < RECORD_FIELD_COUNT; ++i) {
        fields.push_back(json{{"number", kRecordFields[i].number}, {"name", kRecordFields[i].name},
                              {"value", static_cast<size_t>(i) < r.fields.size() ? r.fields[static_cast<size_t>(i)] : ""}});
    }
    Json(res, 200, json{{"receipt", r.receipt}, {"received", r.received}, {"product", r.product},
                        {"peer", r.peer}, {"disclosure", DisclosureText(r.disclosure)},
                        {"disclosure_source", r.discloseSource}, {"disclosure_at", r.discloseAt},
                        {"fields", fields}});
}

void ConsoleServer::Impl::GetOverviewData(const httplib::Request&, httplib::Response& res) {
    Overview o;
    std::string error;
    if (!BuildOverview(store, &o, &error)) {
        Fail(res, "the overview", error);
        return;
    }
    json shares = json::object();
    for (int s = 0; s < SHARE_COUNT; ++s) {
        json share = CountsJson(o.shares[s]);
        share["title"] = SurveyShareTitle(s);
        shares[SurveyShareKey(s)] = share;
    }
    Json(res, 200, json{{"registrations", o.registrations}, {"with_hardware", o.withHardware},
                        {"per_day", CountsJson(o.perDay)}, {"per_product", CountsJson(o.perProduct)},
                        {"shares", shares}});
}

void ConsoleServer::Impl::GetExport(const httplib::Request& req, httplib::Response& res) {
    RegistrationFilter filter;
    std::string error;
    if (!ParseRegistrationFilter(Params(req), false, &filter, &error)) {
        Json(res, 400, json{{"error", error}});
        return;
    }
    std::string kindText = req.get_param_value("kind");
    if (kindText != "full" && kindText != "third-party") {
        Json(res, 400, json{{"error", "kind must be full or third-party"}});
        return;
    }
    int kind = kindText == "full" ? EXPORT_FULL : EXPORT_THIRD_PARTY;
    std::ostringstream out;
    if (!WriteConsoleCsv(store, filter, kind, out, &error)) {
        Fail(res, "the export", error);
        return;
    }
    std::string name = kind == EXPORT_FULL ? "registrations.csv" : "registrations-third-party.csv";
    res.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
    res.set_content(out.str(), "text/csv; charset=utf-8; header=present");
    log.Write("console: " + kindText + " export");
}

namespace {

// The console's routes: method, path (a regular expression, whole), handler.
struct ConsoleRoute {
    const char* method;
    const char* path;
    void (ConsoleServer::Impl::*handle)(const httplib::Request&, httplib::Response&);
};

const ConsoleRoute kConsoleRoutes[] = {
    {"GET", "/login", &ConsoleServer::Impl::GetLogin},
    {"POST", "/login", &ConsoleServer::Impl::PostLogin},
    {"POST", "/logout", &ConsoleServer::Impl::PostLogout},
    {"GET", "/", &ConsoleServer::Impl::GetList},
    {"GET", "/overview", &ConsoleServer::Impl::GetOverview},
    {"GET", "/record", &ConsoleServer::Impl::GetRecord},
    {"POST", kDisclosureFormPath, &ConsoleServer::Impl::PostDisclosure},
    {"GET", "/static/console.js", &ConsoleServer::Impl::GetConsoleScript},
    {"GET", "/static/console.css", &ConsoleServer::Impl::GetConsoleStyle},
    {"GET", "/static/chart.js", &ConsoleServer::Impl::GetChartScript},
    {"GET", "/api/registrations", &ConsoleServer::Impl::GetRegistrations},
    {"GET", R"(/api/registrations/(\d{1,10}))", &ConsoleServer::Impl::GetRegistration},
    {"GET", "/api/overview", &ConsoleServer::Impl::GetOverviewData},
    {"GET", "/export.csv", &ConsoleServer::Impl::GetExport},
};

// The routes' paths, compiled once.
const std::vector<std::regex>& RoutePatterns() {
    static const std::vector<std::regex> patterns = [] {
        std::vector<std::regex> p;
        for (const ConsoleRoute& r : kConsoleRoutes) {
            p.emplace_back(r.path);
        }
        return p;
    }();
    return patterns;
}

}  // namespace

void ConsoleServer::Impl::Serve(const HttpRequest& request, unsigned short localPort, HttpResponse* response) {
    httplib::Request req;
    httplib::Response res;
    FillHandlerRequest(request, localPort, &req);
    if (!PreRoute(req, res)) {
        const std::vector<std::regex>& patterns = RoutePatterns();
        bool found = false;
        for (size_t i = 0; i < patterns.size() && !found; ++i) {
            const ConsoleRoute& route = kConsoleRoutes[i];
            if (req.method == route.method && std::regex_match(req.path, req.matches, patterns[i])) {
                found = true;
                (this->*route.handle)(req, res);
            }
        }
        if (!found) {
            res.status = 404;
        }
    }
    TakeHandlerResponse(res, request.secure, response);
}

bool ConsoleServer::Impl::Listen(HttpServer& server, const std::string& host, unsigned short wanted,
                                 const std::shared_ptr<TlsCredentials>& tls, unsigned short* bound,
                                 std::string* error) {
    HttpListenerOptions o;
    o.host = host;
    o.port = wanted;
    o.tls = tls;
    o.bodyMax = 16 * 1024;
    o.headMs = 10000;
    o.bodyMs = 10000;
    o.writeMs = 10000;
    o.handle = [this, bound](const HttpRequest& request, HttpResponse* response) {
        Serve(request, *bound, response);
    };
    int index = server.Listen(o, error);
    if (index < 0) {
        *error = "the console " + (error->empty() ? std::string("cannot listen") : *error);
        return false;
    }
    *bound = server.Port(index);
    // The Host header a browser sends for the bound address; a wildcard
    // address answers whatever name it is reached by.
    if (host != "0.0.0.0" && host != "::") {
        std::string p = ":" + std::to_string(*bound);
        allowedHosts.push_back(HostText(host) + p);
        if (host == "127.0.0.1" || host == "::1") {
            allowedHosts.push_back("localhost" + p);
        }
        if (*bound == (tls ? 443 : 80)) {
            allowedHosts.push_back(HostText(host));   // the default port is left out
        }
    }
    return true;
}

ConsoleServer::ConsoleServer(const ConsoleOptions& options, RegistrationStore& store, EventLog& log)
    : impl_(new Impl(options, store, log)) {}

ConsoleServer::~ConsoleServer() {
    Stop();
}

bool ConsoleServer::Start(std::string* error) {
    Impl& m = *impl_;
    if (!ConsoleCryptoReady()) {
        *error = "the console's cryptography library cannot start";
        return false;
    }
    std::string hash;
    if (!ReadPasswordFile(m.options.passwordFile, &hash, error)) {
        return false;
    }
    std::ifstream chart(m.options.chartJs, std::ios::binary);
    std::ostringstream script;
    script << chart.rdbuf();
    if (!chart || script.str().empty()) {
        *error = "cannot read the chart script " + m.options.chartJs + " (Debian package libjs-chart.js)";
        return false;
    }
    m.chartScript = script.str();
    HttpServer* server = m.options.server;
    if (server == nullptr) {
        m.ownServer.reset(new HttpServer(m.log, nullptr, 2, 4));
        server = m.ownServer.get();
    }
    if (m.options.plain && !m.Listen(*server, m.options.host, m.options.port, nullptr, &m.port, error)) {
        return false;
    }
    if (m.options.tls && !m.Listen(*server, m.options.httpsHost, m.options.httpsPort, m.options.tls,
                                   &m.httpsPort, error)) {
        return false;
    }
    server->Start();
    return true;
}

unsigned short ConsoleServer::Port() const {
    return impl_->port;
}

unsigned short ConsoleServer::HttpsPort() const {
    return impl_->httpsPort;
}

void ConsoleServer::Stop() {
    if (impl_->ownServer) {
        impl_->ownServer->Shutdown();
        impl_->ownServer->Wait();
        impl_->ownServer.reset();
    }
}
