/*
 * Turns the script's text into lists of strings and dialogs in two passes: Tokens cuts it into
 * words, strings and punctuation, then ParseResourceScript walks the tokens by keyword, resolving
 * names through the map that Identifiers reads from the header. The first error ends the parse and
 * stays in the result's error. ScriptTemplate and ScriptString search one parsed copy, made on
 * first use and shared for the rest of the program.
 */
#include "resource_script.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <map>

extern const char ResourceScriptText[];
extern const char ResourceHeaderText[];

namespace {

// isString keeps a quoted text such as "END" apart from the keyword END, which has the same text.
struct Token {
    bool isString = false;
    std::string text;
};

// The script as tokens: string literals (with "" for a quote and the
// backslash escapes \n, \t, \\ and \"), words and numbers, and single
// punctuation characters. Comments and preprocessor lines are dropped.
std::vector<Token> Tokens(const std::string& script, std::string* error) {
    std::vector<Token> tokens;
    size_t at = 0;
    bool lineStart = true;
    while (at < script.size()) {
        const char c = script[at];
        if (c == '\n') {
            lineStart = true;
            ++at;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++at;
        } else if (lineStart && c == '#') {
            // Stops on the newline rather than after it, so the next turn sets lineStart again.
            at = script.find('\n', at);
            if (at == std::string::npos)
                at = script.size();
        } else if (c == '/' && at + 1 < script.size() && script[at + 1] == '/') {
            at = script.find('\n', at);
            if (at == std::string::npos)
                at = script.size();
        } else if (c == '"') {
            lineStart = false;
            Token token;
            token.isString = true;
            ++at;
            for (;;) {
                if (at >= script.size()) {
                    *error = "unterminated string";
                    return tokens;
                }
                const char d = script[at];
                // Must come before the test for a closing quote: "say ""hi""" gives say "hi",
                // where the first inner quote would otherwise end the string.
                if (d == '"' && at + 1 < script.size() && script[at + 1] == '"') {
                    token.text += '"';
                    at += 2;
                } else if (d == '"') {
                    ++at;
                    break;
                } else if (d == '\\' && at + 1 < script.size()) {
                    const char e = script[at + 1];
                    token.text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    at += 2;
                } else {
                    token.text += d;
                    ++at;
                }
            }
            tokens.push_back(token);
        } else if (isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') {
            lineStart = false;
            Token token;
            // A minus sign counts as part of a word, so -1 comes out as one token that strtol can
            // read whole.
            while (at < script.size() && (isalnum(static_cast<unsigned char>(script[at])) ||
                                          script[at] == '_' || script[at] == '-')) {
                token.text += script[at++];
            }
            tokens.push_back(token);
        } else {
            lineStart = false;
            tokens.push_back({false, std::string(1, c)});
            ++at;
        }
    }
    return tokens;
}

// The values of the header's "#define NAME number" lines, and the
// identifiers of windows.h that the script uses.
std::map<std::string, int> Identifiers(const std::string& header) {
    std::map<std::string, int> values = {{"IDOK", 1}, {"IDCANCEL", 2}, {"IDC_STATIC", -1}};
    size_t at = 0;
    while ((at = header.find("#define ", at)) != std::string::npos) {
        at += 8;
        const size_t nameEnd = header.find_first_of(" \t", at);
        const size_t lineEnd = header.find('\n', at);
        // A define without a value, such as an include guard, has its next blank only on a later
        // line, so it is skipped.
        if (nameEnd == std::string::npos || nameEnd > lineEnd)
            continue;
        const std::string name = header.substr(at, nameEnd - at);
        std::string value = header.substr(nameEnd, lineEnd - nameEnd);
        const size_t comment = value.find("//");
        if (comment != std::string::npos)
            value.erase(comment);
        // Blanks the parentheses so that strtol, which skips leading spaces, reads (-1) as -1.
        for (char& v : value) {
            if (v == '(' || v == ')')
                v = ' ';
        }
        char* end = nullptr;
        // Base 0 takes decimal and 0x values; a value that does not start with a number leaves end
        // at the beginning, and the name is left out.
        const long number = strtol(value.c_str(), &end, 0);
        if (end != value.c_str())
            values[name] = static_cast<int>(number);
    }
    return values;
}

const ResourceScript& TheScript() {
    static const ResourceScript script = ParseResourceScript(ResourceScriptText, ResourceHeaderText);
    return script;
}

}  // namespace

ResourceScript ParseResourceScript(const std::string& scriptText, const std::string& header) {
    ResourceScript script;
    const std::vector<Token> tokens = Tokens(scriptText, &script.error);
    const std::map<std::string, int> ids = Identifiers(header);
    // Names come first, then numbers that fill the whole token: 12 is taken, while 12ab and an
    // unknown name are refused because strtol stops before the end.
    auto valueOf = [&](const Token& token, int* value) {
        const auto found = ids.find(token.text);
        if (found != ids.end()) {
            *value = found->second;
            return true;
        }
        char* end = nullptr;
        const long number = strtol(token.text.c_str(), &end, 0);
        if (token.text.empty() || *end != '\0')
            return false;
        *value = static_cast<int>(number);
        return true;
    };
    auto fail = [&](const std::string& why) {
        if (script.error.empty())
            script.error = why;
    };
    for (size_t i = 0; i < tokens.size() && script.error.empty(); ++i) {
        const Token& token = tokens[i];
        if (token.isString)
            continue;
        if (token.text == "STRINGTABLE") {
            while (i < tokens.size() && tokens[i].text != "BEGIN")
                ++i;
            // Entries are pairs of identifier and string with no comma between, so each turn moves
            // on by two tokens; END is looked for only where an identifier would stand.
            for (++i; i + 1 < tokens.size() && !(tokens[i].text == "END" && !tokens[i].isString); i += 2) {
                int id = 0;
                if (!valueOf(tokens[i], &id) || !tokens[i + 1].isString) {
                    fail("string table entry " + tokens[i].text);
                    break;
                }
                script.strings.push_back({id, tokens[i + 1].text});
            }
        } else if (token.text == "DIALOG" && i > 0) {
            ScriptDialog dialog;
            // The template's identifier stands before the keyword: in 101 DIALOG the token at i -
            // 1 gives 101.
            if (!valueOf(tokens[i - 1], &dialog.templateId)) {
                fail("dialog " + tokens[i - 1].text);
                break;
            }
            for (++i; i < tokens.size() && !(tokens[i].text == "BEGIN" && !tokens[i].isString); ++i) {
                if (tokens[i].text == "CAPTION" && i + 1 < tokens.size())
                    dialog.caption = tokens[++i].text;
            }
            for (++i; i < tokens.size() && !(tokens[i].text == "END" && !tokens[i].isString); ++i) {
                if (tokens[i].isString || tokens[i].text != "CONTROL")
                    continue;
                // With CONTROL at i, the text is at i + 1, a comma at i + 2 and the identifier at
                // i + 3, as in CONTROL "OK", IDOK.
                if (i + 3 >= tokens.size() || !tokens[i + 1].isString || tokens[i + 2].text != ",") {
                    fail("control of dialog " + std::to_string(dialog.templateId));
                    break;
                }
                ScriptControl control;
                control.text = tokens[i + 1].text;
                if (!valueOf(tokens[i + 3], &control.id)) {
                    fail("control id " + tokens[i + 3].text);
                    break;
                }
                dialog.controls.push_back(control);
                // Leaves i on the identifier; whatever follows it is passed over until the next
                // CONTROL or END.
                i += 3;
            }
            // Also reached after a bad control, so the dialog then holds the controls read before
            // it; the error ends the outer loop.
            script.dialogs.push_back(dialog);
        }
    }
    return script;
}

const ScriptDialog& ScriptTemplate(int templateId) {
    // Static because the function returns a reference, which must outlive the call.
    static const ScriptDialog none;
    const ResourceScript& script = TheScript();
    // A parse error fails the test but the search goes on, as what was read before the error may
    // hold the template.
    EXPECT_EQ(script.error, "") << "the resource script";
    for (const ScriptDialog& dialog : script.dialogs) {
        if (dialog.templateId == templateId)
            return dialog;
    }
    ADD_FAILURE() << "the resource script has no template " << templateId;
    return none;
}

std::string ScriptString(int stringId) {
    const ResourceScript& script = TheScript();
    EXPECT_EQ(script.error, "") << "the resource script";
    for (const auto& entry : script.strings) {
        if (entry.first == stringId)
            return entry.second;
    }
    ADD_FAILURE() << "the resource script has no string " << stringId;
    return std::string();
}
