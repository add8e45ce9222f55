// Tells the service manager how the receiver stands, when it runs under one
// that asks (systemd's Type=notify sets NOTIFY_SOCKET): "READY=1" once it
// serves, "STOPPING=1" when it begins to stop.
#ifndef TALLYFORM_RECEIVER_SERVICE_NOTIFY_H
#define TALLYFORM_RECEIVER_SERVICE_NOTIFY_H

#include <string>

// Sends state (newline-separated "NAME=value" lines) as one datagram to the
// socket NOTIFY_SOCKET names: a path, or "@name" for an abstract socket.
// False when there is no such variable or the datagram could not be sent.
bool NotifyServiceManager(const std::string& state);

#endif
