// The console's script, one part per page; console_assets joins them.
#ifndef TALLYFORM_RECEIVER_CONSOLE_SCRIPT_H
#define TALLYFORM_RECEIVER_CONSOLE_SCRIPT_H

extern const char kConsoleScriptCommon[];
extern const char kConsoleScriptList[];
extern const char kConsoleScriptOverview[];

#endif
