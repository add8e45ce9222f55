#include "record/path_completion_text.h"

#include "record/insert_argument_text.h"
#include "record/reg_record.h"
#include "text/copy_text.h"

int CompletePath(char* path, const char* directory) {
    if (directory[0] == '\0') {
        return 0;
    }
    // Completed in a copy, so that a completion that does not fit leaves the
    // template whole rather than half replaced.
    char completed[PATH_BYTES];
    CopyText(completed, sizeof completed, path);
    if (!InsertArgument(1, completed, directory, PATH_BYTES - 1)) {
        return 0;
    }
    CopyText(path, PATH_BYTES, completed);
    return 1;
}
