// The modem transport: a Hayes modem on a COM port. Connect opens the port,
// resets and initialises the modem, dials and waits for the carrier; the
// data connection after CONNECT is the link; Disconnect escapes to command
// mode with its guard times, hangs up and closes the port.
//
// Only result codes and timed reads are relied on: the modem-line functions
// (modem status, DTR/RTS, comm events) are missing on many emulated ports.
// Every read waits at most SEND_PUMP_MS, so the caller's window is served and
// a cancel is seen within a fraction of a second.
#include "send_transport.h"

#include "hayes_text.h"
#include "send_status.h"

namespace {

enum { MODEM_CHUNK = 64 };

// What is left of a wait that could not complete.
enum {
    AWAIT_TIMEOUT = -1,
    AWAIT_CANCELLED = -2,
    AWAIT_PORT_FAILED = -3,
    AWAIT_CANCELLED_UNSENT = -4  // cancelled before the command went out
};

// Defaults and bounds of the settings and arguments a modem depends on.
enum {
    DEFAULT_LINE_SPEED = 2400,
    DEFAULT_COMMAND_SECONDS = 3,
    MAX_COMMAND_SECONDS = 60,
    DEFAULT_CONNECT_SECONDS = 45,
    MAX_CONNECT_SECONDS = 255,
    DEFAULT_GUARD_MS = 1000,
    MIN_GUARD_MS = 100,
    MAX_GUARD_MS = 10000,
    COMMAND_GAP_MS = 100  // a modem may need a moment after a result before the next "AT"
};

struct ModemLine {
    HANDLE port;
    long lineSpeed;
    HayesReader reader;    // result codes in command mode
    HayesDataWatch watch;  // the carrier-lost report in the data phase
    char pending[MODEM_CHUNK];
    size_t pendingStart;
    size_t pendingEnd;
    int skipLf;    // the CONNECT line ended with CR; its LF is framing, not data
    int lineLost;  // the modem reported the carrier lost
};

long Bounded(long value, long fallback, long low, long high) {
    if (value <= 0) {
        value = fallback;
    }
    if (value < low) {
        value = low;
    }
    return value > high ? high : value;
}

// Serves the caller's window. Returns 1 when a cancel is requested and the
// current step gives way to it.
int Pump(SendContext* context, long status, int honourCancel) {
    return SendPump(context, status) && honourCancel;
}

DWORD Elapsed(DWORD start) { return GetTickCount() - start; }

// Reads what the port has, waiting at most one read slice. Returns 1 when
// bytes arrived, 0 when none, AWAIT_PORT_FAILED when the port failed.
int FillPending(ModemLine* line) {
    if (line->pendingStart > 0) {
        size_t kept = line->pendingEnd - line->pendingStart;
        for (size_t i = 0; i < kept; ++i) {
            line->pending[i] = line->pending[line->pendingStart + i];
        }
        line->pendingStart = 0;
        line->pendingEnd = kept;
    }
    DWORD room = static_cast<DWORD>(sizeof line->pending - line->pendingEnd);
    if (room == 0) {
        return 1;
    }
    DWORD got = 0;
    if (!ReadFile(line->port, line->pending + line->pendingEnd, room, &got, NULL)) {
        return GetLastError() == ERROR_TIMEOUT ? 0 : AWAIT_PORT_FAILED;
    }
    line->pendingEnd += got;
    return got > 0 ? 1 : 0;
}

// Writes all bytes within milliseconds, in slices the line carries in about
// one pump interval. Returns 0 or a LINK_* result.
int WriteAll(ModemLine* line, SendContext* context, const char* data, size_t bytes, DWORD milliseconds,
             int honourCancel) {
    size_t slice = static_cast<size_t>(line->lineSpeed / 10 * SEND_PUMP_MS / 1000);
    if (slice < 1) {
        slice = 1;
    }
    DWORD start = GetTickCount();
    while (bytes > 0) {
        if (Pump(context, 0, honourCancel)) {
            return LINK_CANCELLED;
        }
        DWORD count = static_cast<DWORD>(bytes < slice ? bytes : slice);
        DWORD written = 0;
        if (!WriteFile(line->port, data, count, &written, NULL) && GetLastError() != ERROR_TIMEOUT) {
            return LINK_LOST;
        }
        data += written;
        bytes -= written;
        if (bytes > 0 && Elapsed(start) >= milliseconds) {
            return LINK_TIMEOUT;
        }
    }
    return 0;
}

// Waits up to milliseconds for the modem's next result code (RING, an
// incoming call, is passed over). Returns a HAYES_* code or an AWAIT_* value.
int AwaitResult(ModemLine* line, SendContext* context, DWORD milliseconds, int honourCancel) {
    DWORD start = GetTickCount();
    for (;;) {
        while (line->pendingStart < line->pendingEnd) {
            int result = HayesReaderFeed(&line->reader, line->pending[line->pendingStart++]);
            if (result != HAYES_NONE && result != HAYES_RING) {
                return result;
            }
        }
        if (Pump(context, 0, honourCancel)) {
            return AWAIT_CANCELLED;
        }
        if (Elapsed(start) >= milliseconds) {
            return AWAIT_TIMEOUT;
        }
        if (FillPending(line) == AWAIT_PORT_FAILED) {
            return AWAIT_PORT_FAILED;
        }
    }
}

// Sends a command line (CR appended) and waits for its result code. Once
// begun, the line is written whole: a command cut short by a cancel would be
// completed by whatever is sent next.
int Command(ModemLine* line, SendContext* context, const char* text, DWORD milliseconds, int honourCancel) {
    DWORD gapStart = GetTickCount();
    while (Elapsed(gapStart) < COMMAND_GAP_MS) {
        if (Pump(context, 0, honourCancel)) {
            return AWAIT_CANCELLED_UNSENT;
        }
        Sleep(10);
    }
    HayesReaderReset(&line->reader);
    size_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    int written = WriteAll(line, context, text, length, milliseconds, 0);
    if (written == 0) {
        written = WriteAll(line, context, "\r", 1, milliseconds, 0);
    }
    if (written != 0) {
        return AWAIT_PORT_FAILED;
    }
    return AwaitResult(line, context, milliseconds, honourCancel);
}

void CloseLine(ModemLine* line) {
    if (line->port != INVALID_HANDLE_VALUE) {
        CloseHandle(line->port);
        line->port = INVALID_HANDLE_VALUE;
    }
    HeapFree(GetProcessHeap(), 0, line);
}

// Brings an online modem back to command mode: silence for the guard time
// (or until the modem reports the carrier lost), "+++", and the modem's OK
// once the second guard time has passed. A wait the user cannot cut short.
void Escape(ModemLine* line, SendContext* context, DWORD guardMs, DWORD commandMs) {
    DWORD start = GetTickCount();
    DWORD silence = guardMs + guardMs / 10;
    while (!line->lineLost && Elapsed(start) < silence) {
        int result = AwaitResult(line, context, silence - Elapsed(start), 0);
        if (result == HAYES_NO_CARRIER) {
            line->lineLost = 1;
        } else if (result == AWAIT_TIMEOUT || result == AWAIT_PORT_FAILED) {
            break;
        }
    }
    if (!line->lineLost) {
        HayesReaderReset(&line->reader);
        if (WriteAll(line, context, "+++", 3, commandMs, 0) == 0) {
            AwaitResult(line, context, silence + commandMs, 0);
        }
    }
}

// Hangs up a modem that is in command mode, or still dialling (any
// character ends a dial; should the call connect just then, the modem is
// escaped first). The line is not closed here. Returns 1 when the modem
// confirmed the hang-up.
int HangUp(ModemLine* line, SendContext* context, DWORD commandMs, DWORD guardMs, int dialling) {
    if (dialling) {
        WriteAll(line, context, "\r", 1, commandMs, 0);
        if (AwaitResult(line, context, commandMs, 0) == HAYES_CONNECT) {
            Escape(line, context, guardMs, commandMs);
        }
    }
    // A report of the lost carrier may still come before the answer.
    DWORD start = GetTickCount();
    int result = Command(line, context, "ATH0", commandMs, 0);
    while (result == HAYES_NO_CARRIER && Elapsed(start) < commandMs) {
        result = AwaitResult(line, context, commandMs - Elapsed(start), 0);
    }
    if (result == HAYES_OK) {
        return 1;
    }
    // On a real port a modem set to hang up when DTR drops does so now; many
    // emulated ports refuse this, so only the result code counts.
    EscapeCommFunction(line->port, CLRDTR);
    return 0;
}

long OpenPort(ModemLine* line, const char* device) {
    line->port = CreateFileA(device, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    if (line->port == INVALID_HANDLE_VALUE) {
        return DOVIRIR_ERR_NO_COM_PORTS;
    }
    SetupComm(line->port, 1024, 1024);
    DCB state;
    ZeroMemory(&state, sizeof state);
    state.DCBlength = sizeof state;
    if (!GetCommState(line->port, &state)) {
        return DOVIRIR_ERR_NO_COM_PORTS;  // not a serial port at all
    }
    // 8N1 without flow control: the session sends one message and waits
    // for its answer, the port runs at the line speed, and the handshake
    // lines are not to be relied on. DTR and RTS stay raised, as a modem
    // needs them to accept commands and keep the call.
    state.BaudRate = static_cast<DWORD>(line->lineSpeed);
    state.ByteSize = 8;
    state.Parity = NOPARITY;
    state.StopBits = ONESTOPBIT;
    state.fBinary = TRUE;
    state.fParity = FALSE;
    state.fOutxCtsFlow = FALSE;
    state.fOutxDsrFlow = FALSE;
    state.fDtrControl = DTR_CONTROL_ENABLE;
    state.fDsrSensitivity = FALSE;
    state.fTXContinueOnXoff = TRUE;
    state.fOutX = FALSE;
    state.fInX = FALSE;
    state.fErrorChar = FALSE;
    state.fNull = FALSE;
    state.fRtsControl = RTS_CONTROL_ENABLE;
    state.fAbortOnError = FALSE;
    if (!SetCommState(line->port, &state)) {
        return DOVIRIR_ERR_NO_COM_PORTS;
    }
    // A read returns what has arrived, waiting at most one pump interval for
    // the first byte; a write gives up after a few intervals.
    COMMTIMEOUTS timeouts;
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = SEND_PUMP_MS;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = 2 * SEND_PUMP_MS;
    if (!SetCommTimeouts(line->port, &timeouts)) {
        return DOVIRIR_ERR_NO_COM_PORTS;
    }
    PurgeComm(line->port, PURGE_RXCLEAR | PURGE_TXCLEAR);
    return 0;
}

// --- The data phase ----------------------------------------------------

int ModemRead(SendLink* link, SendContext* context, void* data, size_t bytes, DWORD milliseconds) {
    ModemLine* line = static_cast<ModemLine*>(link->state);
    if (line == NULL || line->lineLost) {
        return LINK_LOST;
    }
    if (bytes == 0) {
        return 0;
    }
    if (bytes > 0x7fffffff) {
        bytes = 0x7fffffff;
    }
    char* out = static_cast<char*>(data);
    DWORD start = GetTickCount();
    for (;;) {
        if (line->pendingStart < line->pendingEnd && line->skipLf) {
            line->skipLf = 0;
            if (line->pending[line->pendingStart] == '\n') {
                ++line->pendingStart;
                continue;
            }
        }
        if (line->pendingStart < line->pendingEnd) {
            size_t count = line->pendingEnd - line->pendingStart;
            if (count > bytes) {
                count = bytes;
            }
            for (size_t i = 0; i < count; ++i) {
                out[i] = line->pending[line->pendingStart + i];
            }
            line->pendingStart += count;
            int lost = 0;
            size_t kept = HayesDataWatchScan(&line->watch, out, count, &lost);
            if (lost) {
                line->lineLost = 1;
                line->pendingStart = line->pendingEnd;
                return kept > 0 ? static_cast<int>(kept) : LINK_LOST;
            }
            return static_cast<int>(count);
        }
        if (SendPump(context, 0)) {
            return LINK_CANCELLED;
        }
        if (Elapsed(start) >= milliseconds) {
            return LINK_TIMEOUT;
        }
        if (FillPending(line) == AWAIT_PORT_FAILED) {
            line->lineLost = 1;
            return LINK_LOST;
        }
    }
}

// Whether what has already arrived holds the modem's report that the
// carrier is gone; the bytes stay for the reader. Once the carrier is gone
// the modem takes whatever is written as commands, so nothing may follow.
int CarrierReported(ModemLine* line) {
    if (line->lineLost) {
        return 1;
    }
    COMSTAT status;
    DWORD errors = 0;
    if (!ClearCommError(line->port, &errors, &status) || status.cbInQue > 0) {
        // Without a count of waiting bytes, a read slice finds them.
        FillPending(line);
    }
    size_t start = line->pendingStart;
    if (line->skipLf && start < line->pendingEnd && line->pending[start] == '\n') {
        ++start;
    }
    HayesDataWatch probe = line->watch;
    int lost = 0;
    HayesDataWatchScan(&probe, line->pending + start, line->pendingEnd - start, &lost);
    return lost;
}

int ModemWrite(SendLink* link, SendContext* context, const void* data, size_t bytes, DWORD milliseconds) {
    ModemLine* line = static_cast<ModemLine*>(link->state);
    if (line == NULL) {
        return LINK_LOST;
    }
    const char* next = static_cast<const char*>(data);
    DWORD start = GetTickCount();
    // In slices, looking for a lost carrier before each.
    const size_t sliceBytes = 256;
    while (bytes > 0) {
        if (CarrierReported(line)) {
            return LINK_LOST;
        }
        DWORD elapsed = Elapsed(start);
        if (elapsed >= milliseconds) {
            return LINK_TIMEOUT;
        }
        size_t count = bytes < sliceBytes ? bytes : sliceBytes;
        int result = WriteAll(line, context, next, count, milliseconds - elapsed, 1);
        if (result != 0) {
            return result;
        }
        next += count;
        bytes -= count;
    }
    return 0;
}

}  // namespace

long ModemConnect(SendContext* context, const SendArguments* arguments, const SendSettings* settings,
                  const char*, size_t, SendLink* link) {
    link->state = NULL;
    link->read = ModemRead;
    link->write = ModemWrite;

    // Nothing reaches the modem unless all of it may.
    char dial[HAYES_DIAL_MAX + 1];
    if (HayesCleanDialString(arguments->dialString, dial, sizeof dial) == 0) {
        return DOVIRIR_ERR_CONNECT;
    }
    char init[sizeof settings->initString];
    if (!HayesCleanInitString(settings->initString, init, sizeof init)) {
        return DOVIRIR_ERR_CONNECT;
    }
    char device[16];
    if (!HayesPortDeviceName(settings->comPort, device, sizeof device)) {
        return DOVIRIR_ERR_NO_COM_PORTS;
    }
    if (SendPump(context, DV_STATUS_INITIALISING)) {
        return DOVIRIR_ERR_USER_ABORT;
    }

    ModemLine* line =
        static_cast<ModemLine*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(ModemLine)));
    if (line == NULL) {
        return DOVIRIR_ERR_MEMORY;
    }
    line->port = INVALID_HANDLE_VALUE;
    line->lineSpeed = settings->lineSpeed > 0 ? settings->lineSpeed : arguments->lineSpeed;
    if (line->lineSpeed <= 0) {
        line->lineSpeed = DEFAULT_LINE_SPEED;
    }
    long opened = OpenPort(line, device);
    if (opened != 0) {
        CloseLine(line);
        return opened;
    }

    DWORD commandMs = static_cast<DWORD>(
        Bounded(settings->commandSeconds, DEFAULT_COMMAND_SECONDS, 1, MAX_COMMAND_SECONDS) * 1000);
    DWORD guardMs =
        static_cast<DWORD>(Bounded(settings->guardMs, DEFAULT_GUARD_MS, MIN_GUARD_MS, MAX_GUARD_MS));
    // Reset, then the maker's initialisation; a modem that refuses it is not
    // the modem the settings were written for.
    char command[4 + sizeof init];
    lstrcpyA(command, "AT");
    lstrcatA(command, init);
    int result = Command(line, context, "ATZ", commandMs, 1);
    if (result == HAYES_OK) {
        result = Command(line, context, command, commandMs, 1);
    }
    if (result != HAYES_OK) {
        CloseLine(line);
        return result == AWAIT_CANCELLED || result == AWAIT_CANCELLED_UNSENT ? DOVIRIR_ERR_USER_ABORT
                                                                             : DOVIRIR_ERR_NO_MODEM;
    }

    if (SendPump(context, DV_STATUS_DIALLING)) {
        CloseLine(line);
        return DOVIRIR_ERR_USER_ABORT;
    }
    lstrcpyA(command, (arguments->options & SEND_OPTION_PULSE_DIAL) ? "ATDP" : "ATDT");
    lstrcatA(command, dial);
    DWORD connectMs = static_cast<DWORD>(
        Bounded(arguments->connectSeconds, DEFAULT_CONNECT_SECONDS, 1, MAX_CONNECT_SECONDS) * 1000);
    HayesReaderReset(&line->reader);
    result = Command(line, context, command, connectMs, 1);
    if (result == HAYES_CONNECT) {
        line->skipLf = line->pending[line->pendingStart - 1] == '\r';
        HayesDataWatchReset(&line->watch);
        link->state = line;
        SendPump(context, DV_STATUS_CONNECTING);
        return 0;
    }
    if (result == AWAIT_CANCELLED_UNSENT) {
        CloseLine(line);  // nothing was dialled
        return DOVIRIR_ERR_USER_ABORT;
    }
    if (result == AWAIT_CANCELLED || result == AWAIT_TIMEOUT) {
        // Still dialling: abort the dial and put the phone down.
        SendPump(context, DV_STATUS_HANGING_UP);
        HangUp(line, context, commandMs, guardMs, 1);
        CloseLine(line);
        return result == AWAIT_CANCELLED ? DOVIRIR_ERR_USER_ABORT : DOVIRIR_ERR_CONNECT;
    }
    // Busy, no carrier, no dial tone, no answer, refused: the modem is back
    // in command mode; make sure it is on hook.
    if (result != AWAIT_PORT_FAILED) {
        HangUp(line, context, commandMs, guardMs, 0);
    }
    CloseLine(line);
    return DOVIRIR_ERR_CONNECT;
}

long ModemDisconnect(SendContext* context, const SendSettings* settings, SendLink* link) {
    ModemLine* line = link != NULL ? static_cast<ModemLine*>(link->state) : NULL;
    if (line == NULL) {
        return 0;
    }
    link->state = NULL;
    // The hang-up is carried out whatever the user does meanwhile.
    SendPump(context, DV_STATUS_HANGING_UP);
    DWORD commandMs = static_cast<DWORD>(
        Bounded(settings->commandSeconds, DEFAULT_COMMAND_SECONDS, 1, MAX_COMMAND_SECONDS) * 1000);
    DWORD guardMs =
        static_cast<DWORD>(Bounded(settings->guardMs, DEFAULT_GUARD_MS, MIN_GUARD_MS, MAX_GUARD_MS));

    // Data still arriving is no longer wanted; the modem's own report of a
    // lost carrier among it means the modem is in command mode already, and
    // the escape is skipped.
    HayesReaderReset(&line->reader);
    if (!line->lineLost && CarrierReported(line)) {
        line->lineLost = 1;
    }
    line->pendingStart = line->pendingEnd;
    Escape(line, context, guardMs, commandMs);
    long status = HangUp(line, context, commandMs, guardMs, 0) ? 0 : DOVIRIR_ERR_HANG_UP;
    CloseLine(line);
    return status;
}
