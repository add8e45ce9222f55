// The service pages: /healthz and /metrics, answered without a login. Plain
// functions from what they report to an HTTP answer, so that any listener
// can serve them.
#ifndef TALLYFORM_RECEIVER_SERVICE_ROUTES_H
#define TALLYFORM_RECEIVER_SERVICE_ROUTES_H

#include <string>

class ReceiverMetrics;

struct RouteAnswer {
    int status = 200;
    std::string contentType;
    std::string body;
};

// 200 "ok" while the receiver takes sessions, 503 "stopping" once it is
// stopping (a load balancer then sends callers elsewhere).
RouteAnswer HealthRoute(bool stopping);

// Every counter in the Prometheus text format.
RouteAnswer MetricsRoute(const ReceiverMetrics& metrics);

// The answer for a path: one of the two pages, or 404.
RouteAnswer ServiceRoute(const std::string& path, bool stopping, const ReceiverMetrics& metrics);

#endif
