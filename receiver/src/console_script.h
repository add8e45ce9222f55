// The console's script, one part per page; console_assets joins them.
#ifndef TALLYFORM_RECEIVER_CONSOLE_SCRIPT_H
#define TALLYFORM_RECEIVER_CONSOLE_SCRIPT_H

extern const char ConsoleScriptCommon[];
extern const char ConsoleScriptList[];
extern const char ConsoleScriptOverview[];

#endif
