// The record page's disclosure section and its form.
#include "console_disclosure.h"

#include "html_text.h"

// Builds the part of the record page that shows a registration's disclosure answer, and reads back
// the answer its form posts. DisclosureSectionHtml puts the label, the form and the audit table
// into one string, escaping stored text on the way. The form's three option values are the very
// words ParseDisclosureAnswer accepts, so the two must change together. The functions keep no
// state and store nothing; saving a parsed answer is left to the caller.
const char DisclosureFormPath[] = "/record/disclosure";

namespace {

// Neither value nor label is escaped, so pass only fixed text. Option("no", "No", true) gives an
// option with value no, marked selected, that shows No.
std::string Option(const char* value, const char* label, bool selected) {
    return std::string("<option value=\"") + value + "\"" + (selected ? " selected" : "") + ">" + label +
           "</option>";
}

}  // namespace

// A value other than yes or no reads as no answer, so an unexpected stored number never shows as
// consent. An unrecognised source adds no suffix.
std::string DisclosureLabel(int disclosure, const std::string& source) {
    std::string label = disclosure == DISCLOSURE_YES  ? "Yes"
                        : disclosure == DISCLOSURE_NO ? "No"
                                                      : "No answer (not shared)";
    if (source == DiscloseSourcePlayer) {
        label += ", from the player";
    } else if (source == DiscloseSourceMaker) {
        label += ", typed in by the maker";
    }
    return label;
}

// The conditions for the three options exclude one another, so exactly one is preselected; a
// disclosure value that is neither yes nor no selects No answer. The receipt goes in unescaped
// because it is a number.
std::string DisclosureSectionHtml(const StoredRegistration& r, const std::vector<AuditEntry>& trail,
                                  const std::string& formToken) {
    std::string h =
        "<section id=\"disclosure\"><h2>Third parties</h2><p>May the information be offered to "
        "third parties? <strong id=\"disclosure-answer\">" +
        HtmlEscape(DisclosureLabel(r.disclosure, r.discloseSource)) + "</strong>";
    // A record without a time of answer shows no empty brackets.
    if (!r.discloseAt.empty()) {
        h += " <span id=\"disclosure-at\">(" + HtmlEscape(r.discloseAt) + " UTC)</span>";
    }
    h += "</p>";
    // The answer of a mailed card, typed in by the maker. Taken only from the
    // console's own page: the session's form token, the origin checked, the
    // session cookie SameSite=Strict.
    h += "<form method=\"post\" action=\"" + std::string(DisclosureFormPath) +
         "\" class=\"disclosure\" id=\"disclosure-form\">"
         "<input type=\"hidden\" name=\"receipt\" value=\"" +
         std::to_string(r.receipt) +
         "\">"
         "<input type=\"hidden\" name=\"token\" value=\"" +
         HtmlEscape(formToken) +
         "\">"
         "<label for=\"disclosure-choice\">Answer on the card</label> "
         "<select name=\"answer\" id=\"disclosure-choice\">" +
         Option("yes", "Yes", r.disclosure == DISCLOSURE_YES) +
         Option("no", "No", r.disclosure == DISCLOSURE_NO) +
         Option("unknown", "No answer", r.disclosure != DISCLOSURE_YES && r.disclosure != DISCLOSURE_NO) +
         "</select> <button type=\"submit\" id=\"disclosure-save\">Record the answer</button></form>";
    h += "<h3>Changes by the maker</h3>";
    if (trail.empty()) {
        h += "<p id=\"audit-none\" class=\"note\">None.</p>";
    } else {
        h += "<table id=\"audit\" class=\"record\"><thead><tr><th>When (UTC)</th><th>Who</th><th>What</th>"
             "<th>Detail</th></tr></thead><tbody>";
        // Rows appear in the order the caller supplies; nothing is sorted here.
        for (const AuditEntry& e : trail) {
            h += "<tr><td>" + HtmlEscape(e.at) + "</td><td>" + HtmlEscape(e.actor) + "</td><td>" +
                 HtmlEscape(e.action) + "</td><td>" + HtmlEscape(e.detail) + "</td></tr>";
        }
        h += "</tbody></table>";
    }
    return h + "</section>";
}

bool ParseDisclosureAnswer(const std::string& text, int* disclosure) {
    static const struct {
        const char* word;
        int disclosure;
    } answers[] = {{"yes", DISCLOSURE_YES}, {"no", DISCLOSURE_NO}, {"unknown", DISCLOSURE_UNKNOWN}};
    for (const auto& a : answers) {
        // The match is exact, so Yes with a capital or a trailing space is refused. On false, the
        // caller's disclosure value is left unchanged.
        if (text == a.word) {
            *disclosure = a.disclosure;
            return true;
        }
    }
    return false;
}
