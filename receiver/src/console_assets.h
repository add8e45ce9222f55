// The console's fixed files: its script, its style sheet and its icon. The pages load
// only these and the chart script, all from the console itself.
#ifndef TALLYFORM_RECEIVER_CONSOLE_ASSETS_H
#define TALLYFORM_RECEIVER_CONSOLE_ASSETS_H

#include <string>

extern const std::string ConsoleScript;  // every page's part, joined
extern const char ConsoleStyle[];
extern const char ConsoleIcon[];  // SVG

#endif
