// The console's HTTP side. Pages are fixed HTML; the list and the overview
// fill themselves from the JSON API with textContent in the browser, the
// record page is written here with every value escaped. Every response
// forbids loading anything from another host.
#include "console_server.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "console_assets.h"
#include "console_login_link.h"
#include "console_pages.h"
#include "console_reports.h"
#include "console_routes_overview.h"
#include "console_routes_record.h"
#include "event_log.h"
#include "html_text.h"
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

json RegistrationSummary(const StoredRegistration& r) {
    auto field = [&r](size_t number) { return number <= r.fields.size() ? r.fields[number - 1] : ""; };
    return json{{"receipt", r.receipt},         {"received", r.received},
                {"product", r.product},         {"product_code", field(1)},
                {"first_name", field(2)},       {"last_name", field(3)},
                {"city", field(5)},             {"country", field(8)},
                {"disclosure", DisclosureText(r.disclosure)}};
}

}  // namespace

struct ConsoleServer::Impl {
    ConsoleOptions options;
    RegistrationStore& store;
    EventLog& log;
    httplib::Server http;
    std::thread thread;
    unsigned short port = 0;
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

    // What sessions are bound to now: the password file's hash. A new
    // password, set by any process, ends the sessions of the old one.
    std::string PasswordNow() {
        std::string hash;
        std::string error;
        return ReadPasswordFile(options.passwordFile, &hash, &error) ? PasswordBinding(hash) : "unreadable";
    }

    bool SignedIn(const httplib::Request& req) {
        std::string token = SessionCookie(req);
        return !token.empty() && sessions.Touch(token, NowMs(), PasswordNow());
    }

    // Opens a session for a login and sends its cookie, then the list.
    void StartSession(httplib::Response& res, const std::string& binding, const std::string& how) {
        std::string token = sessions.Create(NowMs(), binding);
        if (token.empty()) {
            Html(res, 500, LoginPage("No session could be made."));
            return;
        }
        log.Write("console: login from " + how);
        res.set_header("Set-Cookie", std::string(kCookie) + "=" + token +
                                         "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" +
                                         std::to_string(options.sessionLimits.longestMs / 1000));
        res.status = 303;
        res.set_header("Location", "/");
    }

    void Send(httplib::Response& res, const ConsoleReply& reply) {
        res.status = reply.status;
        for (const auto& h : reply.headers) {
            res.set_header(h.first.c_str(), h.second);
        }
        res.set_content(reply.body, reply.type.c_str());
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
        return origin.rfind("http://", 0) == 0 && origin.substr(7) == req.get_header_value("Host");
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

    void Routes();
};

void ConsoleServer::Impl::Routes() {
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        Secure(res);
        if (!HostAllowed(req)) {
            res.status = 421;
            res.set_content("This console answers only as " + allowedHosts.front() + "\n", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        }
        bool open = req.path == "/login" || req.path == "/login-link" || req.path == "/static/console.css" ||
                    req.path == "/static/favicon.svg" || req.path == "/favicon.ico";
        if (!open && !SignedIn(req)) {
            if (req.path.rfind("/api/", 0) == 0 || req.method != "GET") {
                Json(res, 401, json{{"error", "log in first"}});
            } else {
                res.status = 303;
                res.set_header("Location", "/login");
            }
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (res.status == 404 && res.body.empty()) {
            Html(res, 404, NotFoundPage(SignedIn(req)));
        }
    });

    http.Get("/login", [this](const httplib::Request&, httplib::Response& res) {
        Html(res, 200, LoginPage(""));
    });

    http.Post("/login", [this](const httplib::Request& req, httplib::Response& res) {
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
        StartSession(res, PasswordBinding(hash), address);
    });

    http.Get("/login-link", [this](const httplib::Request& req, httplib::Response& res) {
        Html(res, 200, LoginLinkPage(req.get_param_value("token")));
    });

    http.Post("/login-link", [this](const httplib::Request& req, httplib::Response& res) {
        bool found = false;
        std::string token = FormValue(req.body, "token", &found);
        std::string hash;
        std::string error;
        if (!SameOrigin(req) || !ReadPasswordFile(options.passwordFile, &hash, &error) ||
            !ConsumeLoginLink(LoginLinkFolder(options.passwordFile), token, std::time(nullptr))) {
            log.Write("console: login link from " + req.remote_addr + " refused");
            Html(res, 403, LoginPage("This login link does not work: it was used already, has expired or was "
                                     "never made. Make a new one with tallyform-receiver login-link."));
            return;
        }
        StartSession(res, PasswordBinding(hash), req.remote_addr + " with a login link");
    });

    http.Post("/logout", [this](const httplib::Request& req, httplib::Response& res) {
        if (!SameOrigin(req)) {
            Json(res, 403, json{{"error", "refused"}});
            return;
        }
        sessions.End(SessionCookie(req));
        res.set_header("Set-Cookie", std::string(kCookie) + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
        res.status = 303;
        res.set_header("Location", "/login");
    });

    http.Get("/", [this](const httplib::Request&, httplib::Response& res) {
        Html(res, 200, ConsolePage("Registrations", ListPageBody(), true, "list"));
    });

    http.Get("/overview", [this](const httplib::Request&, httplib::Response& res) {
        Html(res, 200, ConsolePage("Overview", OverviewPageBody(), true, "overview"));
    });

    http.Get("/record", [this](const httplib::Request& req, httplib::Response& res) {
        Send(res, RecordRoute(store, log, Params(req)));
    });
    http.Get("/record.csv", [this](const httplib::Request& req, httplib::Response& res) {
        Send(res, RecordCsvRoute(store, log, Params(req)));
    });
    http.Get("/record/delete", [this](const httplib::Request& req, httplib::Response& res) {
        Send(res, DeleteConfirmRoute(store, log, Params(req), sessions.FormToken(SessionCookie(req))));
    });
    http.Post("/record/delete", [this](const httplib::Request& req, httplib::Response& res) {
        ConsoleParams form = FormFields(req.body);
        auto token = form.find("token");
        bool tokenOk = SameOrigin(req) && token != form.end() &&
                       sessions.FormTokenMatches(SessionCookie(req), token->second);
        Send(res, DeleteRoute(store, log, form, tokenOk, "console:" + req.remote_addr));
    });

    http.Get("/static/console.js", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kConsoleScript, "text/javascript; charset=utf-8");
    });
    http.Get("/static/console.css", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kConsoleStyle, "text/css; charset=utf-8");
    });
    http.Get("/static/favicon.svg", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kConsoleIcon, "image/svg+xml");
    });
    http.Get("/favicon.ico", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kConsoleIcon, "image/svg+xml");
    });
    http.Get("/static/chart.js", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(chartScript, "text/javascript; charset=utf-8");
    });

    http.Get("/api/registrations", [this](const httplib::Request& req, httplib::Response& res) {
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
                            {"sort", RegistrationSortName(filter.sort)},
                            {"order", filter.ascending ? "asc" : "desc"}, {"rows", rows}});
    });

    http.Get(R"(/api/registrations/(\d{1,10}))", [this](const httplib::Request& req, httplib::Response& res) {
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
                            {"fields", fields}});
    });

    http.Get("/api/overview", [this](const httplib::Request& req, httplib::Response& res) {
        Send(res, OverviewRoute(store, log, Params(req)));
    });
    http.Get("/api/products", [this](const httplib::Request&, httplib::Response& res) {
        Send(res, ProductsRoute(store, log));
    });

    http.Get("/export.csv", [this](const httplib::Request& req, httplib::Response& res) {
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
    });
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
    m.http.set_payload_max_length(16 * 1024);
    m.http.set_read_timeout(10, 0);
    m.http.set_write_timeout(10, 0);
    m.Routes();
    int port = m.options.port == 0 ? m.http.bind_to_any_port(m.options.host)
                                   : (m.http.bind_to_port(m.options.host, m.options.port) ? m.options.port : -1);
    if (port <= 0) {
        *error = "the console cannot listen on " + HostText(m.options.host) + ":" + std::to_string(m.options.port);
        return false;
    }
    m.port = static_cast<unsigned short>(port);
    // The Host header a browser sends for the bound address; a wildcard
    // address answers whatever name it is reached by.
    if (m.options.host != "0.0.0.0" && m.options.host != "::") {
        std::string p = ":" + std::to_string(m.port);
        m.allowedHosts.push_back(HostText(m.options.host) + p);
        if (m.options.host == "127.0.0.1" || m.options.host == "::1") {
            m.allowedHosts.push_back("localhost" + p);
        }
    }
    m.thread = std::thread([&m] { m.http.listen_after_bind(); });
    return true;
}

unsigned short ConsoleServer::Port() const {
    return impl_->port;
}

void ConsoleServer::Stop() {
    if (impl_->thread.joinable()) {
        impl_->http.stop();
        impl_->thread.join();
    }
}
