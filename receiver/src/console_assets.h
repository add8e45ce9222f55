// The console's fixed files: its script and its style sheet. The pages load
// only these and the chart script, all from the console itself.
#ifndef TALLYFORM_RECEIVER_CONSOLE_ASSETS_H
#define TALLYFORM_RECEIVER_CONSOLE_ASSETS_H

extern const char kConsoleScript[];
extern const char kConsoleStyle[];

#endif
