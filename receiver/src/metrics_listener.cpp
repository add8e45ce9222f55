// The service pages over plain HTTP on a thread of their own.
#include "metrics_listener.h"

#include <atomic>
#include <thread>

#include <httplib.h>

#include "service_routes.h"

struct MetricsListener::Impl {
    Impl(const std::string& h, unsigned short p, const ReceiverMetrics& m) : host(h), port(p), metrics(m) {}

    void Answer(const httplib::Request& req, httplib::Response& res) {
        RouteAnswer a = ServiceRoute(req.path, stopping.load(), metrics);
        res.status = a.status;
        res.set_header("Cache-Control", "no-store");
        res.set_content(a.body, a.contentType.c_str());
    }

    std::string host;
    unsigned short port;
    const ReceiverMetrics& metrics;
    std::atomic<bool> stopping{false};
    httplib::Server http;
    std::thread thread;
};

MetricsListener::MetricsListener(const std::string& host, unsigned short port, const ReceiverMetrics& metrics)
    : impl(new Impl(host, port, metrics)) {}

MetricsListener::~MetricsListener() { Stop(); }

bool MetricsListener::Start(std::string* error) {
    Impl& m = *impl;
    m.http.set_payload_max_length(1024);
    m.http.set_read_timeout(5, 0);
    m.http.set_write_timeout(5, 0);
    // The library's default would share the port (SO_REUSEPORT) with a
    // second receiver started on it; the address is to be ours alone.
    m.http.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    auto answer = [&m](const httplib::Request& req, httplib::Response& res) { m.Answer(req, res); };
    m.http.Get("/healthz", answer);
    m.http.Get("/metrics", answer);
    int port =
        m.port == 0 ? m.http.bind_to_any_port(m.host) : (m.http.bind_to_port(m.host, m.port) ? m.port : -1);
    if (port <= 0) {
        std::string where = m.host.find(':') != std::string::npos ? "[" + m.host + "]" : m.host;
        *error = "the metrics page cannot listen on " + where + ":" + std::to_string(m.port);
        return false;
    }
    m.port = static_cast<unsigned short>(port);
    m.thread = std::thread([&m] { m.http.listen_after_bind(); });
    return true;
}

unsigned short MetricsListener::Port() const { return impl->port; }

void MetricsListener::SetStopping() { impl->stopping = true; }

void MetricsListener::Stop() {
    if (impl->thread.joinable()) {
        impl->http.stop();
        impl->thread.join();
    }
}
