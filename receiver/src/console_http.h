// The console's handlers take cpp-httplib's Request and Response as plain
// data; the connections are the receiver's own HTTP server's. These turn
// one into the other.
#ifndef TALLYFORM_RECEIVER_CONSOLE_HTTP_H
#define TALLYFORM_RECEIVER_CONSOLE_HTTP_H

#include <httplib.h>

#include "http_server.h"

// Method, path (decoded), query parameters, fields, body and addresses;
// localPort is the port of the listener it came to.
void FillHandlerRequest(const HttpRequest& in, unsigned short localPort, httplib::Request* out);

// Status, fields and body of a handler's answer (no status set: 200).
// Over TLS every cookie set is marked Secure.
void TakeHandlerResponse(const httplib::Response& in, bool secure, HttpResponse* out);

#endif
