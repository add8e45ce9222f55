// The receiver's commands: serve, list, export.
#ifndef TALLYFORM_RECEIVER_RECEIVER_COMMANDS_H
#define TALLYFORM_RECEIVER_RECEIVER_COMMANDS_H

// Runs the command line; returns the process's exit status (0 success,
// 1 failure, 2 a usage error).
int RunReceiverCommand(int argc, char** argv);

#endif
