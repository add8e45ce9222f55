// The console's HTTP side. Pages are fixed HTML; the list and the overview
// fill themselves from the JSON API with textContent in the browser, the
// record page is written here with every value escaped. Every response
// forbids loading anything from another host. The handlers are named
// functions in one route table; the connections are the receiver's HTTP
// server's, and the handlers run on its worker pool.
#include "console_server.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "console_assets.h"
#include "console_disclosure.h"
#include "console_http.h"
#include "console_login_link.h"
#include "console_pages.h"
#include "console_reports.h"
#include "console_routes_overview.h"
#include "console_routes_record.h"
#include "event_log.h"
#include "html_text.h"
#include "http_server.h"
#include "protocol/record_fields_text.h"
#include "registration_store.h"
#include "url_form_text.h"

using nlohmann::json;

namespace {

// SessionCookie looks for this name, and StartSession and PostLogout send it, so all three must
// keep using the same one.
const char Cookie[] = "tallyform_session";
// Without an exception for inline code, a script written into a page would not run, so scripts and
// styles have to come from the /static paths. The other three directives are named because
// default-src does not cover them.
const char SecurityPolicy[] =
    "default-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

// A steady clock, so setting the system time neither shortens a login lock nor lengthens a
// session. Its values only mean something against each other, not as dates.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string HostText(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

// By default the library throws on text that is not valid UTF-8. With replace, such bytes become
// the replacement character, and one odd registration cannot make a whole listing fail.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// The token of the session cookie, or empty.
std::string SessionCookie(const httplib::Request& req) {
    std::string cookies = req.get_header_value("Cookie");
    // The equals sign is part of the key, so a cookie whose name merely begins with ours does not
    // match.
    std::string key = std::string(Cookie) + "=";
    // For "a=1; tallyform_session=abc" the first pair is "a=1", start moves to 4, and the second
    // pair, past its leading space, gives "abc". The first match wins.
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
        // After the last pair end is the text's size, so start passes it and the loop stops.
        start = end + 1;
    }
    return std::string();
}

// Copies the query into the plain multimap the route functions take. A name given twice keeps both
// its values.
std::multimap<std::string, std::string> Params(const httplib::Request& req) {
    return std::multimap<std::string, std::string>(req.params.begin(), req.params.end());
}

// One row of the list as the page's script reads it; the key names here must match those in the
// script.
json RegistrationSummary(const StoredRegistration& r) {
    // Field numbers count from 1, so field(5) reads fields[4]. A registration stored with fewer
    // fields gives empty text rather than a read past the end.
    auto field = [&r](size_t number) { return number <= r.fields.size() ? r.fields[number - 1] : ""; };
    return json{{"receipt", r.receipt},
                {"received", r.received},
                {"product", r.product},
                {"product_code", field(1)},
                {"first_name", field(2)},
                {"last_name", field(3)},
                {"city", field(5)},
                {"country", field(8)},
                {"disclosure", DisclosureText(r.disclosure)},
                {"disclosure_source", r.discloseSource}};
}

}  // namespace

// The state the handlers share. Start and Listen fill in the chart script, the ports and the host
// names, and handlers only read them; the limiter and the session table change as requests come
// in. The store and the log are references and must outlive this object.
struct ConsoleServer::Impl {
    ConsoleOptions options;
    RegistrationStore& store;
    EventLog& log;
    // Stop acts on this server alone; one named by the options is left to its owner.
    std::unique_ptr<HttpServer> ownServer;  // when the options name none
    unsigned short port = 0;                // in clear
    unsigned short httpsPort = 0;           // over TLS; 0: none
    // Read whole by Start and served from memory, so a changed file shows only after another
    // Start.
    std::string chartScript;
    LoginLimiter limiter;
    // Held through the whole of a password attempt, from the limiter's question to its result.
    std::mutex loginMutex;
    SessionTable sessions;
    std::vector<std::string> allowedHosts;  // Host header values answered; empty: any

    Impl(const ConsoleOptions& o, RegistrationStore& s, EventLog& l)
        : options(o), store(s), log(l), limiter(o.loginLimits), sessions(o.sessionLimits) {}

    // PreRoute calls this before any check, so refusals and redirects carry these headers as well.
    // With no-store the browser keeps no copy of pages that hold personal data.
    void Secure(httplib::Response& res) {
        res.set_header("Content-Security-Policy", SecurityPolicy);
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("X-Frame-Options", "DENY");
        // same-origin, not no-referrer: under no-referrer a browser sends "Origin:
        // null" with the login form, which the origin check must refuse.
        res.set_header("Referrer-Policy", "same-origin");
        res.set_header("Cache-Control", "no-store");
    }

    // What sessions are bound to now: the password file's hash. A new
    // password, set by any process, ends the sessions of the old one.
    std::string PasswordNow() {
        // An unreadable file gives a fixed word in place of a binding, which is not what a session
        // was opened with.
        std::string hash;
        std::string error;
        return ReadPasswordFile(options.passwordFile, &hash, &error) ? PasswordBinding(hash) : "unreadable";
    }

    // The password file is read again on each call that has a token, which is how a password
    // changed by another process is noticed. Without a cookie neither the file nor the table is
    // touched.
    bool SignedIn(const httplib::Request& req) {
        std::string token = SessionCookie(req);
        return !token.empty() && sessions.Touch(token, NowMs(), PasswordNow());
    }

    // Opens a session for a login and sends its cookie, then the list.
    void StartSession(httplib::Response& res, const std::string& binding, const std::string& how) {
        // The caller must have checked the login already. The binding comes from the hash it
        // checked, not from a new read: if the password changes in between, the session is bound
        // to the old one.
        std::string token = sessions.Create(NowMs(), binding);
        if (token.empty()) {
            Html(res, 500, LoginPage("No session could be made."));
            return;
        }
        log.Write("console: login from " + how);
        // Max-Age is in seconds and the limit in milliseconds, so 3600000 becomes 3600. The
        // division rounds down, and the cookie is not kept beyond the session's longest life.
        res.set_header("Set-Cookie", std::string(Cookie) + "=" + token +
                                         "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" +
                                         std::to_string(options.sessionLimits.longestMs / 1000));
        // 303 makes the browser fetch the list with GET, so reloading it does not send the login
        // form again.
        res.status = 303;
        res.set_header("Location", "/");
    }

    // Copies a route function's answer into the response. The content type travels in its own
    // member, since set_content writes that header.
    void Send(httplib::Response& res, const ConsoleReply& reply) {
        res.status = reply.status;
        for (const auto& h : reply.headers) {
            res.set_header(h.first.c_str(), h.second);
        }
        res.set_content(reply.body, reply.type.c_str());
    }

    // The comparison is exact and includes the port. Without it, a foreign host name that resolves
    // to this address would count as the console's own origin in a browser.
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
        // Clients other than browsers often send no Origin, and a request without one passes this
        // check.
        if (!req.has_header("Origin")) {
            return true;
        }
        std::string origin = req.get_header_value("Origin");
        std::string scheme = OverTls(req) ? "https://" : "http://";
        return origin.rfind(scheme, 0) == 0 && origin.substr(scheme.size()) == req.get_header_value("Host");
    }

    // The port tells the two listeners apart. Zero is excluded because it means that there is no
    // TLS listener.
    bool OverTls(const httplib::Request& req) const { return httpsPort != 0 && req.local_port == httpsPort; }

    void Html(httplib::Response& res, int status, const std::string& html) {
        res.status = status;
        res.set_content(html, "text/html; charset=utf-8");
    }

    void Json(httplib::Response& res, int status, const json& body) {
        res.status = status;
        res.set_content(Dump(body), "application/json; charset=utf-8");
    }

    // The detail goes to the log only. The browser gets the general sentence, such as "listing
    // failed", which the script shows as the reason.
    void Fail(httplib::Response& res, const std::string& what, const std::string& error) {
        log.Write("console: " + what + " failed: " + error);
        Json(res, 500, json{{"error", what + " failed"}});
    }

    // Answers what no page may be reached without: the address check and
    // the login. True when it answered.
    bool PreRoute(const httplib::Request& req, httplib::Response& res);

    // The pages, the API and the files, one function each (ConsoleRoutes).
    void GetLogin(const httplib::Request& req, httplib::Response& res);
    void PostLogin(const httplib::Request& req, httplib::Response& res);
    void GetLoginLink(const httplib::Request& req, httplib::Response& res);
    void PostLoginLink(const httplib::Request& req, httplib::Response& res);
    void PostLogout(const httplib::Request& req, httplib::Response& res);
    void GetList(const httplib::Request& req, httplib::Response& res);
    void GetOverview(const httplib::Request& req, httplib::Response& res);
    void GetRecord(const httplib::Request& req, httplib::Response& res);
    void PostDisclosure(const httplib::Request& req, httplib::Response& res);
    void GetRecordCsv(const httplib::Request& req, httplib::Response& res);
    void GetDeleteConfirm(const httplib::Request& req, httplib::Response& res);
    void PostDelete(const httplib::Request& req, httplib::Response& res);
    void GetConsoleScript(const httplib::Request& req, httplib::Response& res);
    void GetConsoleStyle(const httplib::Request& req, httplib::Response& res);
    void GetIcon(const httplib::Request& req, httplib::Response& res);
    void GetChartScript(const httplib::Request& req, httplib::Response& res);
    void GetRegistrations(const httplib::Request& req, httplib::Response& res);
    void GetRegistration(const httplib::Request& req, httplib::Response& res);
    void GetOverviewData(const httplib::Request& req, httplib::Response& res);
    void GetProducts(const httplib::Request& req, httplib::Response& res);
    void GetExport(const httplib::Request& req, httplib::Response& res);

    // One request from a listener on localPort: checks, route, answer.
    void Serve(const HttpRequest& request, unsigned short localPort, HttpResponse* response);
    bool Listen(HttpServer& server, const std::string& host, unsigned short wanted,
                const std::shared_ptr<TlsCredentials>& tls, unsigned short* bound, std::string* error);
};

// The order matters: headers first so that every answer has them, then the host, then the login,
// so that a wrong host learns nothing about sessions.
bool ConsoleServer::Impl::PreRoute(const httplib::Request& req, httplib::Response& res) {
    Secure(res);
    if (!HostAllowed(req)) {
        // 421 is the status for a request sent to the wrong server. front() has an element here,
        // because HostAllowed refuses only when the list is not empty.
        res.status = 421;
        res.set_content("This console answers only as " + allowedHosts.front() + "\n", "text/plain");
        return true;
    }
    // The login pages and the style and icons they can use before a session exists. The paths are
    // compared whole, so any other path, the console's script included, needs a login.
    bool open = req.path == "/login" || req.path == "/login-link" || req.path == "/static/console.css" ||
                req.path == "/static/favicon.svg" || req.path == "/favicon.ico";
    if (!open && !SignedIn(req)) {
        // A redirect would hand the script a login page where it expects JSON, so the API answers
        // 401, which getJson turns into a visit to /login. A change sent without a session gets
        // the same answer, as its form would be lost in a redirect.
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
    // Asked before the password is looked at, so during a lock even the right password is refused.
    if (!limiter.MayTry(address, NowMs(), &waitMs)) {
        // Rounded up so that the wait named is never too short: 1 ms gives 1 second and 1500 ms
        // give 2.
        long seconds = static_cast<long>((waitMs + 999) / 1000);
        res.set_header("Retry-After", std::to_string(seconds));
        log.Write("console: login from " + address + " refused, locked for " + std::to_string(seconds) +
                  " s");
        Html(res, 429,
             LoginPage("Too many wrong passwords from your address: try again in " + std::to_string(seconds) +
                       " seconds."));
        return;
    }
    bool found = false;
    std::string password = FormValue(req.body, "password", &found);
    std::string hash;
    std::string error;
    // Read at each login, so a new password works without a restart. A file that cannot be read is
    // not the caller's mistake and is not counted as a failed attempt.
    if (!ReadPasswordFile(options.passwordFile, &hash, &error)) {
        log.Write("console: " + error);
        Html(res, 503, LoginPage("The console has no password set."));
        return;
    }
    // A form without a password field counts as a wrong password, and adds to the address's
    // failures.
    if (!found || !CheckConsolePassword(password, hash)) {
        limiter.Failed(address, NowMs());
        log.Write("console: wrong password from " + address);
        Html(res, 401, LoginPage("Wrong password."));
        return;
    }
    // Reported before the session is opened, so a right password counts even if StartSession then
    // fails.
    limiter.Succeeded(address);
    StartSession(res, PasswordBinding(hash), address);
}

// Opening the link only shows a page and does not use the token up. That happens in PostLoginLink,
// so a program that merely fetches the address leaves the link working.
void ConsoleServer::Impl::GetLoginLink(const httplib::Request& req, httplib::Response& res) {
    Html(res, 200, LoginLinkPage(req.get_param_value("token")));
}

void ConsoleServer::Impl::PostLoginLink(const httplib::Request& req, httplib::Response& res) {
    bool found = false;
    std::string token = FormValue(req.body, "token", &found);
    std::string hash;
    std::string error;
    // The link is consumed last: a request from another origin, or an unreadable password file,
    // ends the condition before the token is used up. Wall-clock time is passed here, not NowMs.
    // The refusals share one answer.
    if (!SameOrigin(req) || !ReadPasswordFile(options.passwordFile, &hash, &error) ||
        !ConsumeLoginLink(LoginLinkFolder(options.passwordFile), token, std::time(nullptr))) {
        log.Write("console: login link from " + req.remote_addr + " refused");
        Html(res, 403,
             LoginPage("This login link does not work: it was used already, has expired or was "
                       "never made. Make a new one with tallyform-receiver login-link."));
        return;
    }
    // No password was typed, but the session is still bound to the current one, so a password
    // change ends it like any other.
    StartSession(res, PasswordBinding(hash), req.remote_addr + " with a login link");
}

void ConsoleServer::Impl::PostLogout(const httplib::Request& req, httplib::Response& res) {
    if (!SameOrigin(req)) {
        Json(res, 403, json{{"error", "refused"}});
        return;
    }
    // The session ends on the server as well as in the browser, so a kept copy of the cookie no
    // longer opens it.
    sessions.End(SessionCookie(req));
    // Name and path must equal those StartSession sent, or the browser would keep the old cookie
    // beside this one. Max-Age=0 makes it drop the cookie at once.
    res.set_header("Set-Cookie", std::string(Cookie) + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
    res.status = 303;
    res.set_header("Location", "/login");
}

void ConsoleServer::Impl::GetList(const httplib::Request&, httplib::Response& res) {
    // The name "list" is the one under which the script registers its function,
    // Console.pages.list, so the two must change together.
    Html(res, 200, ConsolePage("Registrations", ListPageBody(), true, "list"));
}

void ConsoleServer::Impl::GetOverview(const httplib::Request&, httplib::Response& res) {
    Html(res, 200, ConsolePage("Overview", OverviewPageBody(), true, "overview"));
}

void ConsoleServer::Impl::GetRecord(const httplib::Request& req, httplib::Response& res) {
    // The form token belongs to the session of this request's cookie. PostDisclosure checks it
    // against the same session when the form comes back.
    Send(res, RecordRoute(store, log, Params(req), sessions.FormToken(SessionCookie(req))));
}

// The record page's form: the maker's answer for a mailed card.
void ConsoleServer::Impl::PostDisclosure(const httplib::Request& req, httplib::Response& res) {
    ConsoleParams form = FormFields(req.body);
    auto token = form.find("token");
    // The checks run from left to right, so the token is read only when the form has one. The
    // result is passed on, and DisclosureRoute gives the answer in either case.
    bool tokenOk = SameOrigin(req) && token != form.end() &&
                   sessions.FormTokenMatches(SessionCookie(req), token->second);
    Send(res, DisclosureRoute(store, log, form, tokenOk, "console:" + req.remote_addr));
}

void ConsoleServer::Impl::GetRecordCsv(const httplib::Request& req, httplib::Response& res) {
    Send(res, RecordCsvRoute(store, log, Params(req)));
}

void ConsoleServer::Impl::GetDeleteConfirm(const httplib::Request& req, httplib::Response& res) {
    // A GET that only shows the question; the deletion itself needs the POST with this token.
    Send(res, DeleteConfirmRoute(store, log, Params(req), sessions.FormToken(SessionCookie(req))));
}

void ConsoleServer::Impl::PostDelete(const httplib::Request& req, httplib::Response& res) {
    ConsoleParams form = FormFields(req.body);
    auto token = form.find("token");
    // The same check as in PostDisclosure: a page elsewhere can make a browser send this form, but
    // cannot read the session's token to put in it.
    bool tokenOk = SameOrigin(req) && token != form.end() &&
                   sessions.FormTokenMatches(SessionCookie(req), token->second);
    Send(res, DeleteRoute(store, log, form, tokenOk, "console:" + req.remote_addr));
}

void ConsoleServer::Impl::GetConsoleScript(const httplib::Request&, httplib::Response& res) {
    res.set_content(ConsoleScript, "text/javascript; charset=utf-8");
}

void ConsoleServer::Impl::GetConsoleStyle(const httplib::Request&, httplib::Response& res) {
    res.set_content(ConsoleStyle, "text/css; charset=utf-8");
}

void ConsoleServer::Impl::GetIcon(const httplib::Request&, httplib::Response& res) {
    // Also answers /favicon.ico, where the declared type tells the browser that it is an SVG in
    // spite of the name.
    res.set_content(ConsoleIcon, "image/svg+xml");
}

void ConsoleServer::Impl::GetChartScript(const httplib::Request&, httplib::Response& res) {
    res.set_content(chartScript, "text/javascript; charset=utf-8");
}

void ConsoleServer::Impl::GetRegistrations(const httplib::Request& req, httplib::Response& res) {
    RegistrationFilter filter;
    std::string error;
    // A bad filter is the caller's error and gets its reason with 400, before the store is asked.
    // Trouble in the store goes through Fail instead.
    if (!ParseRegistrationFilter(Params(req), true, &filter, &error)) {
        Json(res, 400, json{{"error", error}});
        return;
    }
    json rows = json::array();
    uint64_t total = 0;
    if (!store.Find(
            filter,
            [&rows](const StoredRegistration& r) {
                rows.push_back(RegistrationSummary(r));
                return true;
            },
            &total, &error)) {
        Fail(res, "listing", error);
        return;
    }
    // total counts the matches, not the rows sent. The script works out its page count and the
    // "showing" text from total, offset and per_page, so these must describe the filter as it was
    // applied.
    Json(res, 200,
         json{{"total", total},
              {"offset", filter.offset},
              {"per_page", filter.limit},
              {"sort", RegistrationSortName(filter.sort)},
              {"order", filter.ascending ? "asc" : "desc"},
              {"rows", rows}});
}

void ConsoleServer::Impl::GetRegistration(const httplib::Request& req, httplib::Response& res) {
    // Serve has filled matches from the route's pattern, which allows 1 to 10 digits. The largest,
    // 9999999999, fits in 64 bits, so the conversion cannot throw.
    unsigned long long receipt = std::stoull(req.matches[1].str());
    StoredRegistration r;
    bool found = false;
    std::string error;
    // Checked before the cast to 32 bits, which would wrap: 4294967297 would become 1 and show
    // another registration.
    if (receipt > 0xFFFFFFFFull) {
        Json(res, 404, json{{"error", "no such registration"}});
        return;
    }
    // Two results are kept apart: a failed read answers 500, while a read that worked but found
    // nothing answers 404 below.
    if (!store.Get(static_cast<uint32_t>(receipt), &r, &found, &error)) {
        Fail(res, "reading", error);
        return;
    }
    if (!found) {
        Json(res, 404, json{{"error", "no such registration"}});
        return;
    }
    json fields = json::array();
    // Runs over the record's full set of fields, so the answer has the same number of entries for
    // each registration, with empty text where a stored one is shorter.
    for (int i = 0; i < RECORD_FIELD_COUNT; ++i) {
        fields.push_back(json{
            {"number", RecordFields[i].number},
            {"name", RecordFields[i].name},
            {"value", static_cast<size_t>(i) < r.fields.size() ? r.fields[static_cast<size_t>(i)] : ""}});
    }
    Json(res, 200,
         json{{"receipt", r.receipt},
              {"received", r.received},
              {"product", r.product},
              {"peer", r.peer},
              {"disclosure", DisclosureText(r.disclosure)},
              {"disclosure_source", r.discloseSource},
              {"disclosure_at", r.discloseAt},
              {"fields", fields}});
}

void ConsoleServer::Impl::GetOverviewData(const httplib::Request& req, httplib::Response& res) {
    Send(res, OverviewRoute(store, log, Params(req)));
}

void ConsoleServer::Impl::GetProducts(const httplib::Request&, httplib::Response& res) {
    Send(res, ProductsRoute(store, log));
}

void ConsoleServer::Impl::GetExport(const httplib::Request& req, httplib::Response& res) {
    RegistrationFilter filter;
    std::string error;
    if (!ParseRegistrationFilter(Params(req), false, &filter, &error)) {
        Json(res, 400, json{{"error", error}});
        return;
    }
    std::string kindText = req.get_param_value("kind");
    // A missing or misspelt kind is refused rather than taken as full, which would hand out more
    // than was asked for.
    if (kindText != "full" && kindText != "third-party") {
        Json(res, 400, json{{"error", "kind must be full or third-party"}});
        return;
    }
    int kind = kindText == "full" ? EXPORT_FULL : EXPORT_THIRD_PARTY;
    // The whole file is built in memory before the response is touched. A failure halfway can then
    // still answer 500 instead of sending a cut-off file that looks complete.
    std::ostringstream out;
    if (!WriteConsoleCsv(store, filter, kind, out, &error)) {
        Fail(res, "the export", error);
        return;
    }
    std::string name = kind == EXPORT_FULL ? "registrations.csv" : "registrations-third-party.csv";
    res.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
    res.set_content(out.str(), "text/csv; charset=utf-8; header=present");
    // Written only once the export has succeeded; it names the kind, without the filter or any
    // personal data.
    log.Write("console: " + kindText + " export");
}

namespace {

// The console's routes: method, path (a regular expression, whole), handler.
struct ConsoleRoute {
    const char* method;
    // A group in the pattern reaches the handler through req.matches, as GetRegistration uses it.
    const char* path;
    // A pointer to a member function, so one constant table serves any Impl; Serve supplies the
    // object.
    void (ConsoleServer::Impl::*handle)(const httplib::Request&, httplib::Response&);
};

// The first row whose method and path both fit is used. A new row is behind the login unless
// PreRoute lists its path as open.
const ConsoleRoute ConsoleRoutes[] = {
    {"GET", "/login", &ConsoleServer::Impl::GetLogin},
    {"POST", "/login", &ConsoleServer::Impl::PostLogin},
    {"GET", "/login-link", &ConsoleServer::Impl::GetLoginLink},
    {"POST", "/login-link", &ConsoleServer::Impl::PostLoginLink},
    {"POST", "/logout", &ConsoleServer::Impl::PostLogout},
    {"GET", "/", &ConsoleServer::Impl::GetList},
    {"GET", "/overview", &ConsoleServer::Impl::GetOverview},
    {"GET", "/record", &ConsoleServer::Impl::GetRecord},
    {"POST", DisclosureFormPath, &ConsoleServer::Impl::PostDisclosure},
    {"GET", "/record.csv", &ConsoleServer::Impl::GetRecordCsv},
    {"GET", "/record/delete", &ConsoleServer::Impl::GetDeleteConfirm},
    {"POST", "/record/delete", &ConsoleServer::Impl::PostDelete},
    {"GET", "/static/console.js", &ConsoleServer::Impl::GetConsoleScript},
    {"GET", "/static/console.css", &ConsoleServer::Impl::GetConsoleStyle},
    {"GET", "/static/favicon.svg", &ConsoleServer::Impl::GetIcon},
    {"GET", "/favicon.ico", &ConsoleServer::Impl::GetIcon},
    {"GET", "/static/chart.js", &ConsoleServer::Impl::GetChartScript},
    {"GET", "/api/registrations", &ConsoleServer::Impl::GetRegistrations},
    {"GET", R"(/api/registrations/(\d{1,10}))", &ConsoleServer::Impl::GetRegistration},
    {"GET", "/api/overview", &ConsoleServer::Impl::GetOverviewData},
    {"GET", "/api/products", &ConsoleServer::Impl::GetProducts},
    {"GET", "/export.csv", &ConsoleServer::Impl::GetExport},
};

// The routes' paths, compiled once.
const std::vector<std::regex>& RoutePatterns() {
    // A local static is built once even if several workers arrive together, as the language
    // guarantees, and the later calls only read it.
    static const std::vector<std::regex> patterns = [] {
        std::vector<std::regex> p;
        // Keeps the table's order, because Serve uses one index for both the pattern and its
        // route.
        for (const ConsoleRoute& r : ConsoleRoutes) {
            p.emplace_back(r.path);
        }
        return p;
    }();
    return patterns;
}

}  // namespace

// The path of every request: convert it, let PreRoute answer or pass, find the route, and convert
// the response back. The request and response are local, so workers share only what Impl holds.
void ConsoleServer::Impl::Serve(const HttpRequest& request, unsigned short localPort,
                                HttpResponse* response) {
    httplib::Request req;
    httplib::Response res;
    // localPort becomes part of the request because OverTls, and through it SameOrigin, tells the
    // scheme by it.
    FillHandlerRequest(request, localPort, &req);
    if (!PreRoute(req, res)) {
        const std::vector<std::regex>& patterns = RoutePatterns();
        bool found = false;
        for (size_t i = 0; i < patterns.size() && !found; ++i) {
            const ConsoleRoute& route = ConsoleRoutes[i];
            // POST /login fails on the first row by its method and fits the second. The matches
            // point into req.path, so the path must not change until the handler has returned.
            if (req.method == route.method && std::regex_match(req.path, req.matches, patterns[i])) {
                found = true;
                (this->*route.handle)(req, res);
            }
        }
        // A known path with an unlisted method ends here too. SignedIn is asked again because an
        // open path, such as PUT /login, gets this far without a session.
        if (!found) {
            Html(res, 404, NotFoundPage(SignedIn(req)));
        }
    }
    // Runs for PreRoute's own answers as well, so each request leaves with a filled response.
    TakeHandlerResponse(res, request.secure, response);
}

// Start calls this once for each listener it wants. Both calls add to the same list of host names,
// and the port goes into the field that bound points to.
bool ConsoleServer::Impl::Listen(HttpServer& server, const std::string& host, unsigned short wanted,
                                 const std::shared_ptr<TlsCredentials>& tls, unsigned short* bound,
                                 std::string* error) {
    HttpListenerOptions o;
    o.host = host;
    o.port = wanted;
    o.tls = tls;
    // The POST handlers read only short forms, such as a password or a token, so 16384 bytes are
    // enough.
    o.bodyMax = 16 * 1024;
    o.headMs = 10000;
    o.bodyMs = 10000;
    o.writeMs = 10000;
    // Holds the pointer, not the value, since the port is known only after server.Listen returns.
    // The pointer leads to a field of Impl, which must live as long as the server can call this.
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
            allowedHosts.push_back(HostText(host));  // the default port is left out
        }
    }
    return true;
}

// Only keeps what it is given; no file is read and no port opened until Start.
ConsoleServer::ConsoleServer(const ConsoleOptions& options, RegistrationStore& store, EventLog& log)
    : impl(new Impl(options, store, log)) {}

// Ends the console's own workers while Impl still exists. A server named by the options is not
// stopped here, and as its handlers point into Impl, it must be shut down before this object goes.
ConsoleServer::~ConsoleServer() { Stop(); }

// What can fail without a port is checked first, so a missing password or chart script leaves
// nothing listening. On false, error holds the reason.
bool ConsoleServer::Start(std::string* error) {
    Impl& m = *impl;
    if (!ConsoleCryptoReady()) {
        *error = "the console's cryptography library cannot start";
        return false;
    }
    std::string hash;
    // The hash is not kept: this only proves that the file can be read, and each login reads it
    // again.
    if (!ReadPasswordFile(m.options.passwordFile, &hash, error)) {
        return false;
    }
    std::ifstream chart(m.options.chartJs, std::ios::binary);
    std::ostringstream script;
    script << chart.rdbuf();
    // An unopened file shows on chart, but an empty one marks the failure on script instead, so
    // the text is tested as well.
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
    // Both listeners may be on at once. If this one fails after the first was bound, Start returns
    // before the server is started.
    if (m.options.tls &&
        !m.Listen(*server, m.options.httpsHost, m.options.httpsPort, m.options.tls, &m.httpsPort, error)) {
        return false;
    }
    // Comes after both Listen calls, so the console's own server starts with the ports and host
    // names complete.
    server->Start();
    return true;
}

// Zero until Start has bound the port, and also when the options ask for no listener in clear.
unsigned short ConsoleServer::Port() const { return impl->port; }

unsigned short ConsoleServer::HttpsPort() const { return impl->httpsPort; }

// May be called again, as the destructor does after an explicit Stop: the second call finds no
// server. Wait comes between Shutdown and reset so that running handlers finish before the server
// is destroyed.
void ConsoleServer::Stop() {
    if (impl->ownServer) {
        impl->ownServer->Shutdown();
        impl->ownServer->Wait();
        impl->ownServer.reset();
    }
}
