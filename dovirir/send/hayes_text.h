// Text-only handling of a Hayes modem's command language: reading its result
// codes out of the bytes it sends, screening the dial string and the
// initialisation string before anything reaches the modem, naming the COM
// port, and spotting the modem's own "NO CARRIER" in the data stream.
// Nothing here includes windows.h.
#ifndef TALLYFORM_DOVIRIR_HAYES_TEXT_H
#define TALLYFORM_DOVIRIR_HAYES_TEXT_H

#include <stddef.h>

// --- Result codes ----------------------------------------------------------

enum HayesResult {
    HAYES_NONE = 0,  // no complete line yet, or a line that is no result code
    HAYES_OK,
    HAYES_CONNECT,  // CONNECT with or without speed and suffixes
    HAYES_RING,
    HAYES_NO_CARRIER,
    HAYES_ERROR,
    HAYES_NO_DIALTONE,
    HAYES_BUSY,
    HAYES_NO_ANSWER,
    HAYES_DIAL_REFUSED  // DELAYED or BLACKLISTED: the modem refuses to dial that number now
};

enum { HAYES_LINE_MAX = 80 };

// Collects the modem's output line by line. A line ends at CR or LF; empty
// lines (the CR LF framing of verbose codes) are skipped, the echo of a
// command line (it starts with "AT") and information lines give HAYES_NONE.
// Verbose codes are matched as whole lines, numeric codes (V0: digits and CR)
// as lines of digits only.
struct HayesReader {
    char line[HAYES_LINE_MAX + 1];
    size_t length;
    int overflow;       // the current line is longer than HAYES_LINE_MAX
    long connectSpeed;  // speed of the last CONNECT, 0 when it named none
};

void HayesReaderReset(HayesReader* reader);

// Takes one byte of the modem's output. Returns the result code the byte
// completed, else HAYES_NONE.
int HayesReaderFeed(HayesReader* reader, char byte);

// The result code a single line stands for (without its line end).
// *speed receives the speed of a CONNECT (0 when none is named); may be null.
int HayesClassifyLine(const char* line, long* speed);

// --- What may be sent --------------------------------------------------------

enum { HAYES_DIAL_MAX = 36 };  // dial characters after ATDT; the modem's line holds 40

// Reduces a dial string to the characters a modem dials: digits, * # , W @ !
// P T (w p t are taken as W P T); blanks, dashes and round brackets are
// dropped. Returns the count of dial characters stored in out (terminated),
// or 0 when the string holds anything else (above all ';', which would
// chain a second command), holds no digit, is longer than HAYES_DIAL_MAX
// dial characters or does not fit out. out is then empty.
size_t HayesCleanDialString(const char* dial, char* out, size_t outBytes);

// Checks an initialisation string and stores its commands without a leading
// "AT" in out (terminated). Accepted: blanks and the configuration commands
// of the basic command set - a letter of B C E F L M N Q V W X Y Z followed by
// a number, S-registers ("S7=45", "S0?"), and commands after '&', '\' or '%'
// with a number (except &Z, which stores a number to dial). Refused: dialling,
// answering, going on or off hook, returning on line (D A H O), information
// (I), tone and pulse defaults (T P), extended '+' commands, ';', control
// characters and anything else. Returns 1 when accepted (an empty
// string is accepted and gives an empty out), else 0 with out empty.
int HayesCleanInitString(const char* init, char* out, size_t outBytes);

// Builds the device name to open for a COM port setting: "COM1" to "COM255"
// (any case), with or without a leading "\\.\", gives "\\.\COMn". Returns 1,
// or 0 with out empty for anything else (a file or another device must never
// be opened as the modem's port).
int HayesPortDeviceName(const char* setting, char* out, size_t outBytes);

// --- The data phase ------------------------------------------------------

// Watches the bytes arriving after CONNECT for the modem's own report that
// the carrier is gone: a line "NO CARRIER" (or "3", its numeric form) on a
// line of its own. The receiver's lines are never either.
struct HayesDataWatch {
    char line[16];
    size_t length;
    int overflow;
    int afterLineCr;  // the last byte was the CR that ended a non-empty line
};

void HayesDataWatchReset(HayesDataWatch* watch);

// Scans a chunk of received bytes. Returns how many leading bytes belong to
// the connection: all of them, or, when the chunk completes the carrier-lost
// report, those before the report and its framing (the line end that
// closes the last line of data is kept); *lost is then set to 1.
size_t HayesDataWatchScan(HayesDataWatch* watch, const char* data, size_t bytes, int* lost);

#endif
