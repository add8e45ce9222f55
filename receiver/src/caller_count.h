// How many sessions each caller (peer_address.h) holds, against one limit:
// shared by the HTTP(S) listeners, whose connections and forwarded requests
// count as sessions.
#ifndef TALLYFORM_RECEIVER_CALLER_COUNT_H
#define TALLYFORM_RECEIVER_CALLER_COUNT_H

#include <mutex>
#include <string>
#include <unordered_map>

class CallerCount {
public:
    // sessionLimit: sessions of one caller at once; 0 or less: no limit.
    explicit CallerCount(int sessionLimit) : limit(sessionLimit) {}
    // Counts one more session of caller; false (nothing counted) when it
    // holds the limit already.
    bool Enter(const std::string& caller);
    // One session of caller, counted by Enter, has ended.
    void Leave(const std::string& caller);

private:
    int limit;
    std::mutex mutex;
    std::unordered_map<std::string, int> held;  // guarded by mutex
};

// The caller of a textual address ("127.0.0.1", "::1"); the text itself
// when it is not an address.
std::string CallerOfAddress(const std::string& address);
// The address in its usual text form ("::1" for "0:0::1"); the text itself
// when it is not an address.
std::string NormalAddressText(const std::string& address);

#endif
