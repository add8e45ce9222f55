// Decoding a urlencoded form.
#include "url_form_text.h"

namespace {

// Cuts a urlencoded body at each '&', then each piece at its first '=', and decodes name and value
// only after that, so an escaped %26 or %3D stays part of the data. FormValue stops at the first
// name that matches, while FormFields gathers the pieces that are not empty. FormEncode goes the
// other way, and Decode turns its output back into the same bytes.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A '%' without two hex digits after it is copied as it stands and the scan goes on with the next
// character, so "%zz%4" comes out unchanged.
std::string Decode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

std::string FormValue(const std::string& body, const std::string& key, bool* found) {
    *found = false;
    size_t start = 0;
    // With <= an empty body still yields one empty pair, and so does the end after a trailing '&'.
    // The loop ends because start becomes body.size() + 1.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) {
            end = body.size();
        }
        std::string pair = body.substr(start, end - start);
        size_t eq = pair.find('=');
        std::string name = Decode(pair.substr(0, eq));
        if (name == key) {
            *found = true;
            return eq == std::string::npos ? std::string() : Decode(pair.substr(eq + 1));
        }
        start = end + 1;
    }
    return std::string();
}

std::multimap<std::string, std::string> FormFields(const std::string& body) {
    std::multimap<std::string, std::string> fields;
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) {
            end = body.size();
        }
        std::string pair = body.substr(start, end - start);
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            fields.emplace(Decode(pair.substr(0, eq)),
                           eq == std::string::npos ? std::string() : Decode(pair.substr(eq + 1)));
        }
        start = end + 1;
    }
    return fields;
}

std::string FormEncode(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps c >> 4 within 0 to 15: byte 0xC3 gives digits 12 and 3, "%C3". A
    // negative char would index before the table.
    for (unsigned char c : text) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}
