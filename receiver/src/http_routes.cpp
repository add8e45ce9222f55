// Dispatch by method and path.
#include "http_routes.h"

// Returns a handler owning its copy of the table. The first route matching path and method
// answers; routes matching by path alone collect their methods, so PUT on a path with GET and POST
// yields 405 and "GET, POST".
HttpHandler RouteHandler(std::vector<HttpRoute> routes) {
    return [routes](const HttpRequest& request, HttpResponse* response) {
        std::string allow;
        for (const HttpRoute& r : routes) {
            if (r.path != request.head.path) {
                continue;
            }
            if (r.method == request.head.method) {
                r.handle(request, response);
                return;
            }
            allow += (allow.empty() ? "" : ", ") + r.method;
        }
        response->status = allow.empty() ? 404 : 405;
        response->Set("Content-Type", "text/plain; charset=utf-8");
        response->body = std::string(HttpReasonPhrase(response->status)) + "\n";
        if (!allow.empty()) {
            response->Set("Allow", allow);
        }
    };
}
