// Sessions per caller for the HTTP(S) listeners.
#include "caller_count.h"

#include "peer_address.h"

// Counts each caller's sessions in one table under a mutex. Enter adds one or refuses at the
// limit, and Leave must follow once for each Enter that returned true. Two further functions
// normalise address text by parsing it and share no state with the table.
bool CallerCount::Enter(const std::string& caller) {
    std::lock_guard<std::mutex> lock(mutex);
    int& callerHeld = held[caller];
    if (limit > 0 && callerHeld >= limit) {
        if (callerHeld == 0) {
            held.erase(caller);
        }
        return false;
    }
    ++callerHeld;
    return true;
}

void CallerCount::Leave(const std::string& caller) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = held.find(caller);
    // An entry goes when its count reaches zero, so the table does not grow with callers that have
    // left.
    if (it != held.end() && --it->second <= 0) {
        held.erase(it);
    }
}

std::string CallerOfAddress(const std::string& address) {
    asio::error_code ec;
    asio::ip::address a = asio::ip::make_address(address, ec);
    return ec ? address : CallerKey(a);
}

std::string NormalAddressText(const std::string& address) {
    asio::error_code ec;
    asio::ip::address a = asio::ip::make_address(address, ec);
    return ec ? address : a.to_string();
}
