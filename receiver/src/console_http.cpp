// Between the receiver's HTTP server and the console's handlers.
#include "console_http.h"

namespace {

// Copies requests and responses between the receiver's own HTTP types and those of cpp-httplib.
// FillHandlerRequest runs before a handler and TakeHandlerResponse after it, each filling an
// object the caller provides. IsSetCookie compares names without regard to ASCII case, because
// HTTP field names ignore it, and picks out the fields that need the Secure mark.
bool IsSetCookie(const std::string& name) {
    static const char wantedName[] = "set-cookie";
    if (name.size() != sizeof wantedName - 1) {
        return false;
    }
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
        if (c != wantedName[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

void FillHandlerRequest(const HttpRequest& in, unsigned short localPort, httplib::Request* out) {
    out->method = in.head.method;
    out->target = in.head.target;
    out->version = in.head.minorVersion == 0 ? "HTTP/1.0" : "HTTP/1.1";
    // The false keeps a plus sign in the path as it is; only percent escapes are decoded.
    out->path = httplib::detail::decode_url(in.head.path, false);
    httplib::detail::parse_query_text(in.head.query, out->params);
    for (const auto& f : in.head.fields) {
        out->headers.emplace(f.first, f.second);
    }
    out->body = in.body;
    out->remote_addr = in.clientAddress;
    out->remote_port = in.forwarded ? 0 : in.peerPort;
    out->local_port = localPort;
}

void TakeHandlerResponse(const httplib::Response& in, bool secure, HttpResponse* out) {
    out->status = in.status == -1 ? 200 : in.status;
    for (const auto& h : in.headers) {
        std::string value = h.second;
        // Over TLS, "a=1; HttpOnly" becomes "a=1; HttpOnly; Secure"; a value already holding the
        // mark is left alone, so it is not added twice.
        if (secure && IsSetCookie(h.first) && value.find("; Secure") == std::string::npos) {
            value += "; Secure";
        }
        out->fields.emplace_back(h.first, value);
    }
    out->body = in.body;
}
