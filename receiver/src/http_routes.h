// A route table for a listener of the HTTP server: exact paths, each with
// its method and handler; any other path is 404, another method on a
// known path 405 with Allow.
#ifndef TALLYFORM_RECEIVER_HTTP_ROUTES_H
#define TALLYFORM_RECEIVER_HTTP_ROUTES_H

#include <string>
#include <vector>

#include "http_server.h"

struct HttpRoute {
    std::string method;  // "GET", "POST"...
    std::string path;    // the whole path, without the query
    HttpHandler handle;
};

// The handler of a listener that serves routes.
HttpHandler RouteHandler(std::vector<HttpRoute> routes);

#endif
