// The resource script as written: the texts of its string table and of its
// dialog templates (caption, and each control's identifier and text in
// template order), read from the script's own text with its identifiers'
// values. Tests take the texts the screens must show from here, so a
// rebranded script keeps them true.
#ifndef TALLYFORM_TESTS_RESOURCE_SCRIPT_H
#define TALLYFORM_TESTS_RESOURCE_SCRIPT_H

#include <string>
#include <vector>

struct ScriptControl {
    int id;            // IDC_STATIC is -1
    std::string text;  // with the script's escapes resolved
};

struct ScriptDialog {
    int templateId = 0;
    std::string caption;
    std::vector<ScriptControl> controls;
};

// The template of that identifier; a test fails (and an empty template
// comes back) when the script has none.
const ScriptDialog& ScriptTemplate(int templateId);

// The text of a string of the string table; empty, and a test failure,
// when the script has none.
std::string ScriptString(int stringId);

// Parses a script and the identifiers' header (for the parser's own tests).
struct ResourceScript {
    std::vector<ScriptDialog> dialogs;
    std::vector<std::pair<int, std::string>> strings;
    std::string error;  // empty when the script was understood
};
ResourceScript ParseResourceScript(const std::string& script, const std::string& header);

#endif
