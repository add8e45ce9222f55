// Text-only routines of the settings file: finding a key's value, the code
// prefix, and joining a folder and a file name. Nothing here includes
// windows.h.
#ifndef TALLYFORM_DOVIRIR_SETTINGS_TEXT_H
#define TALLYFORM_DOVIRIR_SETTINGS_TEXT_H

#include <stddef.h>

// Looks up key in section of the text of a settings file (length bytes):
// lines "[Section]" open a section, lines "Key = Value" give values, lines
// starting with ';' or '#' are comments. Section and key names are compared
// without regard to case, spaces and tabs around names and values are
// ignored, and a value in double quotes loses its quotes. The first match
// counts. The value is copied into out (bounded, terminated). Returns the
// full length of the value, which may exceed what out holds, or -1 when the
// key is not there (out is then empty).
long FindSettingValue(const char* text, size_t length, const char* section, const char* key, char* out,
                      size_t outBytes);

// The code prefix from a settings value: its printable characters other
// than spaces, at most maxChars of them; defaultPrefix when none is left.
void NormalizeCodePrefix(const char* value, const char* defaultPrefix, char* out, size_t outBytes,
                         size_t maxChars);

// Whether a path names its place on its own: it starts at a root ("\" or
// "/", which includes "\\server\share") or with a drive letter and colon.
int IsAbsolutePath(const char* path);

// folder + separator (when folder does not already end in one) + name.
// Returns 0 when the result does not fit into bytes.
int JoinPath(char* out, size_t bytes, const char* folder, const char* name);

// The directory part of a file path: DirectoryOfPath of text/path_text.h.

#endif
