// tallyform-receiver: receives registrations and keeps each once.
#include "receiver_commands.h"

int main(int argc, char** argv) { return RunReceiverCommand(argc, argv); }
