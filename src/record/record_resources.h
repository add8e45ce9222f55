// The parts of the record that come from the module: string resources, the
// support library's code prefix and the paths completed with the module's
// and the temporary directory.
#ifndef TALLYFORM_RECORD_RECORD_RESOURCES_H
#define TALLYFORM_RECORD_RECORD_RESOURCES_H

#include "record/reg_record.h"

// Fills codePrefix, the three path templates and makerName (when it is still
// empty), and completes productIniPath and regFilePath with the module's
// directory and modemFilePath with the temporary directory; each of these
// that cannot be completed is left empty. instance (an HINSTANCE) is the
// module that holds the strings.
void LoadRecordResources(RegRecord* record, void* instance);

#endif
