// The record page's disclosure section and its form.
#include "console_disclosure.h"

#include "event_log.h"
#include "html_text.h"
#include "url_form_text.h"

const char kDisclosureFormPath[] = "/record/disclosure";

namespace {

// A receipt number as a form sends it: 1 to 4294967295, digits only.
bool ParseReceipt(const std::string& text, uint32_t* receipt) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    unsigned long long value = std::stoull(text);
    if (value < 1 || value > 0xFFFFFFFFull) {
        return false;
    }
    *receipt = static_cast<uint32_t>(value);
    return true;
}

bool ParseAnswer(const std::string& text, int* disclosure) {
    static const struct {
        const char* word;
        int disclosure;
    } kAnswers[] = {{"yes", DISCLOSURE_YES}, {"no", DISCLOSURE_NO}, {"unknown", DISCLOSURE_UNKNOWN}};
    for (const auto& a : kAnswers) {
        if (text == a.word) {
            *disclosure = a.disclosure;
            return true;
        }
    }
    return false;
}

std::string Option(const char* value, const char* label, bool selected) {
    return std::string("<option value=\"") + value + "\"" + (selected ? " selected" : "") + ">" + label +
           "</option>";
}

}  // namespace

std::string DisclosureLabel(int disclosure, const std::string& source) {
    std::string label = disclosure == DISCLOSURE_YES ? "Yes"
                        : disclosure == DISCLOSURE_NO ? "No"
                                                      : "No answer (not shared)";
    if (source == kDiscloseSourcePlayer) {
        label += ", from the player";
    } else if (source == kDiscloseSourceMaker) {
        label += ", typed in by the maker";
    }
    return label;
}

std::string DisclosureSectionHtml(const StoredRegistration& r, const std::vector<AuditEntry>& trail) {
    std::string h = "<section id=\"disclosure\"><h2>Third parties</h2><p>May the information be offered to "
                    "third parties? <strong id=\"disclosure-answer\">" +
                    HtmlEscape(DisclosureLabel(r.disclosure, r.discloseSource)) + "</strong>";
    if (!r.discloseAt.empty()) {
        h += " <span id=\"disclosure-at\">(" + HtmlEscape(r.discloseAt) + " UTC)</span>";
    }
    h += "</p>";
    // The answer of a mailed card, typed in by the maker. Posted to the
    // console's own origin only (the server checks it, and the session cookie
    // is SameSite=Strict).
    h += "<form method=\"post\" action=\"" + std::string(kDisclosureFormPath) +
         "\" class=\"disclosure\" id=\"disclosure-form\">"
         "<input type=\"hidden\" name=\"receipt\" value=\"" + std::to_string(r.receipt) + "\">"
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
        for (const AuditEntry& e : trail) {
            h += "<tr><td>" + HtmlEscape(e.at) + "</td><td>" + HtmlEscape(e.actor) + "</td><td>" +
                 HtmlEscape(e.action) + "</td><td>" + HtmlEscape(e.detail) + "</td></tr>";
        }
        h += "</tbody></table>";
    }
    return h + "</section>";
}

DisclosureFormResult ApplyDisclosureForm(RegistrationStore& store, EventLog& log, const std::string& body,
                                         const std::string& clientAddress) {
    DisclosureFormResult result;
    bool hasReceipt = false;
    bool hasAnswer = false;
    std::string receiptText = FormValue(body, "receipt", &hasReceipt);
    std::string answerText = FormValue(body, "answer", &hasAnswer);
    int disclosure = DISCLOSURE_UNKNOWN;
    if (!hasReceipt || !ParseReceipt(receiptText, &result.receipt)) {
        result.message = "receipt must be a receipt number";
        return result;
    }
    if (!hasAnswer || !ParseAnswer(answerText, &disclosure)) {
        result.message = "answer must be yes, no or unknown";
        return result;
    }
    bool found = false;
    std::string error;
    const std::string actor = "console:" + clientAddress;
    if (!store.SetDisclosure(result.receipt, disclosure, actor, &found, &error)) {
        log.Write("console: recording a disclosure answer failed: " + error);
        result.status = 500;
        result.message = "the answer could not be recorded";
        return result;
    }
    if (!found) {
        result.status = 404;
        result.message = "no such registration";
        return result;
    }
    log.Write("console: " + actor + " set the disclosure answer of receipt " + std::to_string(result.receipt) +
              " to " + DisclosureWord(disclosure));
    result.status = 303;
    return result;
}
