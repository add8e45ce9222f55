// The health and metrics pages.
#include "service_routes.h"

#include "metrics_text.h"
#include "receiver_metrics.h"

// Answers two fixed paths with plain text and all others with 404. Health depends only on the
// stopping flag, while metrics are rendered from a snapshot taken for each request.
RouteAnswer HealthRoute(bool stopping) {
    RouteAnswer a;
    // 503 tells a health check to send no more work while the receiver stops.
    a.status = stopping ? 503 : 200;
    a.contentType = "text/plain; charset=utf-8";
    a.body = stopping ? "stopping\n" : "ok\n";
    return a;
}

RouteAnswer MetricsRoute(const ReceiverMetrics& metrics) {
    RouteAnswer a;
    a.contentType = "text/plain; version=0.0.4; charset=utf-8";
    a.body = RenderMetricsText(metrics.Snapshot());
    return a;
}

RouteAnswer ServiceRoute(const std::string& path, bool stopping, const ReceiverMetrics& metrics) {
    if (path == "/healthz") {
        return HealthRoute(stopping);
    }
    if (path == "/metrics") {
        return MetricsRoute(metrics);
    }
    RouteAnswer a;
    a.status = 404;
    a.contentType = "text/plain; charset=utf-8";
    a.body = "not found\n";
    return a;
}
