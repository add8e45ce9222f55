// Every option of the receiver's commands in one table: the command line
// takes them from it, the settings file's names are checked against it, and
// --help and the manual page list it.
#ifndef TALLYFORM_RECEIVER_OPTION_TABLE_H
#define TALLYFORM_RECEIVER_OPTION_TABLE_H

#include <cstddef>
#include <string>
#include <vector>

struct OptionInfo {
    const char* option;    // on the command line, after "--"
    const char* key;       // its name in the settings file; null: command line only
    const char* value;     // what it takes, as --help shows it
    const char* commands;  // the commands that take it, each followed by a space
    const char* help;      // one line: what it sets and its default
};

extern const OptionInfo OptionTable[];
extern const size_t OPTION_COUNT;

// The commands, in the order --help lists them.
extern const char* const ReceiverCommands[];
extern const size_t RECEIVER_COMMAND_COUNT;

// The row of a settings file name (its key, or its option name); null when
// there is none.
const OptionInfo* FindSetting(const std::string& name);

// The options a command takes.
std::vector<const OptionInfo*> CommandOptions(const std::string& command);

// The text of --help: each command with its options, then every option.
std::string UsageText();

#endif
