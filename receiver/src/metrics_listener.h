// A small HTTP listener of its own for the service pages (/healthz,
// /metrics), on the address the maker gives; no login, so it belongs on
// loopback or an internal network.
#ifndef TALLYFORM_RECEIVER_METRICS_LISTENER_H
#define TALLYFORM_RECEIVER_METRICS_LISTENER_H

#include <memory>
#include <string>

class ReceiverMetrics;

class MetricsListener {
public:
    MetricsListener(const std::string& host, unsigned short port, const ReceiverMetrics& metrics);
    ~MetricsListener();  // stops and waits

    // Binds and serves on a thread of its own. False with a reason.
    bool Start(std::string* error);
    unsigned short Port() const;
    // From now on /healthz answers 503.
    void SetStopping();
    void Stop();

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

#endif
