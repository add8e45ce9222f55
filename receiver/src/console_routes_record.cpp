// One registration's page, export and deletion.
#include "console_routes_record.h"

#include <sstream>
#include <vector>

#include "console_disclosure.h"
#include "console_reports.h"
#include "event_log.h"
#include "html_text.h"
#include "protocol/record_fields_text.h"
#include "record_meaning_text.h"
#include "registration_store.h"
#include "url_form_text.h"

namespace {

// Serves one registration: its page, its CSV, the question before deleting, and the two posts that
// change it. The reading routes start with Load, which parses the receipt, fetches the row and
// prepares the reply if that fails. The changing routes look at the form token's verdict first,
// rely on the store's found flag, and end in a redirect. The list's filter and order travel along
// in the parameters: FindNeighbours runs the list's query again to place the registration in it,
// and WithContext appends that state to links.
std::string Param(const ConsoleParams& params, const std::string& key) {
    auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

// A receipt number from 1 to 2^32 - 1 written in digits alone.
bool ParseReceipt(const std::string& text, uint32_t* receipt) {
    // Digits alone keep out signs and spaces, which std::stoull would accept, and ten of them
    // cannot overflow its result. Leading zeros are allowed: 0000000007 is receipt 7.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    unsigned long long value = std::stoull(text);
    // Ten digits still reach beyond 32 bits, so 4294967296 is stopped here. Zero is refused as
    // well; Neighbours uses it to mean none.
    if (value < 1 || value > 0xFFFFFFFFull) {
        return false;
    }
    *receipt = static_cast<uint32_t>(value);
    return true;
}

// Draws the page as signed in without checking, so these routes must be reached only with a valid
// session. The body goes in unescaped.
ConsoleReply PageReply(int status, const std::string& title, const std::string& body,
                       const std::string& script) {
    ConsoleReply r;
    r.status = status;
    r.body = ConsolePage(title, body, true, script);
    return r;
}

// The text is the same for both uses; the status tells them apart: 400 for a receipt that is not a
// valid number, 404 for one the store does not have.
ConsoleReply NoSuchRegistration(int status) {
    return PageReply(status, "No such registration",
                     "<h1>No such registration</h1><p id=\"not-found\">There is no registration with this "
                     "receipt: it was never stored or has been deleted.</p><p><a href=\"/\">Go to the "
                     "registrations</a></p>",
                     "");
}

// Reads the registration the parameters name. False with the reply to send.
bool Load(RegistrationStore& store, EventLog& log, const ConsoleParams& params, StoredRegistration* r,
          ConsoleReply* failure) {
    uint32_t receipt = 0;
    if (!ParseReceipt(Param(params, "receipt"), &receipt)) {
        *failure = NoSuchRegistration(400);
        return false;
    }
    bool found = false;
    std::string error;
    // A failed read and a missing row are separate outcomes: the first is logged and answered with
    // 500, the second is an ordinary 404. Callers may use *r only after a true result.
    if (!store.Get(receipt, r, &found, &error)) {
        log.Write("console: reading a registration failed: " + error);
        *failure = PageReply(500, "Error", "<h1>The registration could not be read</h1>", "");
        return false;
    }
    if (!found) {
        *failure = NoSuchRegistration(404);
        return false;
    }
    return true;
}

// Picks the joining character by whether path has a query already: "/" with page=2 gives /?page=2,
// while /record?receipt=7 gives /record?receipt=7&page=2. The result still needs HtmlEscape before
// it goes into an attribute.
std::string WithContext(const std::string& path, const std::string& context) {
    return context.empty() ? path : path + (path.find('?') == std::string::npos ? "?" : "&") + context;
}

// Left at its defaults, this says the registration has no place in the list, for instance because
// the filter excludes it. The record's page is then shown without Previous and Next. Newer and
// older mean before and after in the list's current order, whatever it sorts by.
struct Neighbours {
    uint32_t newer = 0;  // the row before it in the list, 0: none
    uint32_t older = 0;  // the row after it
    uint64_t page = 0;   // the list's page that holds it, 0: not in the list
};

// Where receipt stands in the list as its context filters and orders it.
Neighbours FindNeighbours(RegistrationStore& store, const ConsoleParams& params, uint32_t receipt) {
    Neighbours n;
    RegistrationFilter filter;
    std::string error;
    // A context that does not parse costs the page its neighbours, not the page itself.
    if (!ParseRegistrationFilter(params, true, &filter, &error)) {
        return n;
    }
    // The limit is the page size and must be saved before it is cleared. Limit and offset are then
    // dropped because a neighbour may stand on another page, and because the index has to count
    // from the top of the list.
    uint64_t perPage = filter.limit;
    filter.limit = 0;
    filter.offset = 0;
    std::vector<uint32_t> order;
    bool seen = false;
    uint64_t index = 0;
    // Only the receipts are kept; the scan stops one row past this one.
    store.Find(
        filter,
        [&](const StoredRegistration& r) {
            // Tested before the match below, so it catches the row that follows the match, which
            // ends the scan.
            if (seen) {
                n.older = r.receipt;
                return false;
            }
            if (r.receipt == receipt) {
                seen = true;
                // Until now order holds just the rows before this one, so its size is the
                // zero-based position and its last entry the row before. In a list 9, 7, 4,
                // receipt 7 gets index 1, newer 9 and, on the next call, older 4.
                index = order.size();
                n.newer = order.empty() ? 0 : order.back();
            }
            order.push_back(r.receipt);
            return true;
        },
        nullptr, &error);
    if (seen && perPage > 0) {
        // Pages count from 1: with 50 per page, index 49 is on page 1 and index 50 on page 2.
        n.page = index / perPage + 1;
    }
    if (!seen) {
        n.newer = 0;
        n.older = 0;
    }
    return n;
}

std::string TimeCell(const std::string& utc) {
    // The script shows it in the browser's time zone, UTC on hover.
    return "<time class=\"local-time\" datetime=\"" + HtmlEscape(utc) + "\">" + HtmlEscape(utc) + "</time>";
}

std::string RecordBody(const StoredRegistration& r, const ConsoleParams& params, const Neighbours& n,
                       const std::vector<AuditEntry>& trail, const std::string& formToken) {
    ConsoleParams back = params;
    // ConsoleParams is a multimap, so emplace would add a second page beside the old one. The page
    // is worked out afresh because Previous and Next may have led away from the page the reader
    // came from; with no place in the list, the link names no page.
    back.erase("page");
    if (n.page > 0) {
        back.emplace("page", std::to_string(n.page));
    }
    std::string listContext = ListContext(back);
    // The neighbour links keep the page parameter as it came, even if it no longer fits. That does
    // not disturb them: FindNeighbours clears the offset, and each record works out its own page
    // for the way back.
    std::string context = ListContext(params);
    std::string receipt = std::to_string(r.receipt);
    std::string b = "<p class=\"record-nav\"><a id=\"record-back\" href=\"" +
                    HtmlEscape(WithContext("/", listContext)) + "\">Back to the list</a>";
    if (n.newer != 0) {
        b += " <a id=\"record-newer\" href=\"" +
             HtmlEscape(WithContext("/record?receipt=" + std::to_string(n.newer), context)) +
             "\">Previous</a>";
    }
    if (n.older != 0) {
        b += " <a id=\"record-older\" href=\"" +
             HtmlEscape(WithContext("/record?receipt=" + std::to_string(n.older), context)) + "\">Next</a>";
    }
    b += "</p><h1>Registration " + receipt + "</h1><table id=\"record-meta\" class=\"record\"><tbody>";
    // The name is escaped here but the cell is taken as finished HTML, so that TimeCell's element
    // can pass. A caller handing over stored text must escape it first; the receipt is digits and
    // needs none.
    auto row = [&b](const std::string& name, const std::string& cell, const std::string& id) {
        b += "<tr><th>" + HtmlEscape(name) + "</th><td id=\"" + id + "\">" + cell + "</td></tr>";
    };
    row("receipt", receipt, "meta-receipt");
    row("received", TimeCell(r.received), "meta-received");
    row("product identifier", HtmlEscape(r.product), "meta-product");
    row("sent from", HtmlEscape(r.peer), "meta-peer");
    row("disclose to third parties", HtmlEscape(DisclosureText(r.disclosure)), "meta-disclosure");
    b += "</tbody></table><h2>Record fields</h2><table id=\"record-fields\" class=\"record\"><thead><tr>"
         "<th>#</th><th>Field</th><th>Value</th><th>Meaning</th></tr></thead><tbody>";
    for (int i = 0; i < RECORD_FIELD_COUNT; ++i) {
        std::string number = std::to_string(RecordFields[i].number);
        // A record with fewer fields than the table shows empty values instead of being read past
        // its end. The ids below use the field's number, not its index in the loop.
        std::string value = static_cast<size_t>(i) < r.fields.size() ? r.fields[static_cast<size_t>(i)] : "";
        b += "<tr><td>" + number + "</td><th>" + HtmlEscape(RecordFields[i].name) + "</th><td id=\"field-" +
             number + "\">" + HtmlEscape(value) + "</td><td id=\"meaning-" + number + "\">" +
             HtmlEscape(FieldMeaning(RecordFields[i].number, r.fields)) + "</td></tr>";
    }
    // The disclosure section is inserted as ready markup, without escaping.
    b += "</tbody></table>" + DisclosureSectionHtml(r, trail, formToken) +
         "<h2>This registration</h2><p class=\"record-actions\">"
         "<a id=\"record-export\" href=\"/record.csv?receipt=" +
         receipt +
         "\">Download it (CSV)</a> "
         "<a id=\"record-delete\" class=\"danger\" href=\"" +
         HtmlEscape(WithContext("/record/delete?receipt=" + receipt, context)) +
         "\">Delete it&hellip;</a></p><p class=\"note\">The download holds every stored value of this one "
         "registration, for a player who asks what is kept about them. Deleting erases it, for a player "
         "who asks for that; only a line of the audit trail stays.</p>";
    return b;
}

}  // namespace

ConsoleReply RecordRoute(RegistrationStore& store, EventLog& log, const ConsoleParams& params,
                         const std::string& formToken) {
    StoredRegistration r;
    ConsoleReply failure;
    if (!Load(store, log, params, &r, &failure)) {
        return failure;
    }
    std::vector<AuditEntry> trail;
    std::string error;
    // The page is not shown without its audit trail: if that cannot be read, the whole request
    // fails, though the registration itself was loaded.
    if (!store.AuditTrail(r.receipt, &trail, &error)) {
        log.Write("console: reading the audit trail failed: " + error);
        return PageReply(500, "Error", "<h1>The registration could not be read</h1>", "");
    }
    Neighbours n = FindNeighbours(store, params, r.receipt);
    return PageReply(200, "Registration " + std::to_string(r.receipt),
                     RecordBody(r, params, n, trail, formToken), "record");
}

ConsoleReply RecordCsvRoute(RegistrationStore& store, EventLog& log, const ConsoleParams& params) {
    StoredRegistration r;
    ConsoleReply failure;
    // Needed although the export runs its own query: for a missing receipt that query would give a
    // file with nothing but the header instead of a 404.
    if (!Load(store, log, params, &r, &failure)) {
        return failure;
    }
    RegistrationFilter one;
    one.receipt = r.receipt;
    // The CSV is collected in memory first, so a failure halfway can still be answered with an
    // error page and not with a cut-off file.
    std::ostringstream out;
    std::string error;
    // EXPORT_FULL skips the check of the disclosure answer, so the registration is in its own file
    // whatever was answered.
    if (!WriteConsoleCsv(store, one, EXPORT_FULL, out, &error)) {
        log.Write("console: the export of one registration failed: " + error);
        return PageReply(500, "Error", "<h1>The registration could not be exported</h1>", "");
    }
    ConsoleReply reply;
    reply.type = "text/csv; charset=utf-8; header=present";
    reply.body = out.str();
    reply.headers.emplace_back("Content-Disposition",
                               "attachment; filename=\"registration-" + std::to_string(r.receipt) + ".csv\"");
    log.Write("console: export of registration " + std::to_string(r.receipt));
    return reply;
}

// Changes nothing itself. It shows what would go and hands the receipt and form token to a form
// that posts to DeleteRoute.
ConsoleReply DeleteConfirmRoute(RegistrationStore& store, EventLog& log, const ConsoleParams& params,
                                const std::string& formToken) {
    StoredRegistration r;
    ConsoleReply failure;
    if (!Load(store, log, params, &r, &failure)) {
        return failure;
    }
    std::string receipt = std::to_string(r.receipt);
    // Indexes 1 and 2 are read together, so at least three fields must be there; otherwise the
    // name stays empty.
    std::string name = (r.fields.size() > 2 ? r.fields[1] + " " + r.fields[2] : std::string());
    std::string context = ListContext(params);
    std::string b = "<h1>Delete registration " + receipt + "?</h1><p id=\"delete-what\">" + HtmlEscape(name) +
                    ", product " + HtmlEscape(r.product) + ", received " + TimeCell(r.received) +
                    ".</p><p>Deleting erases the registration for good, as a player "
                    "may ask. Only a line of the audit trail stays: when, who, and the product and time "
                    "received; no personal data. Download it first if the player also wants a copy.</p>"
                    "<form method=\"post\" action=\"/record/delete\" class=\"confirm\">"
                    "<input type=\"hidden\" name=\"receipt\" value=\"" +
                    receipt +
                    "\">"
                    "<input type=\"hidden\" name=\"token\" value=\"" +
                    HtmlEscape(formToken) + "\">";
    ConsoleParams kept = params;
    kept.erase("receipt");
    // The POST sends only what the form holds, so the list's state goes in as hidden fields, from
    // which DeleteRoute builds its way back. Passing it through ListContext first limits them to
    // the keys it knows; anything else in the request is not copied.
    for (const auto& p : FormFields(ListContext(kept))) {
        b += "<input type=\"hidden\" name=\"" + HtmlEscape(p.first) + "\" value=\"" + HtmlEscape(p.second) +
             "\">";
    }
    b += "<button type=\"submit\" id=\"delete-confirm\" class=\"danger\">Delete for good</button> "
         "<a id=\"delete-cancel\" href=\"" +
         HtmlEscape(WithContext("/record?receipt=" + receipt, context)) + "\">Cancel</a></form>";
    return PageReply(200, "Delete registration " + receipt, b, "confirm");
}

ConsoleReply DisclosureRoute(RegistrationStore& store, EventLog& log, const ConsoleParams& form,
                             bool formTokenOk, const std::string& actor) {
    // The caller has compared the token already and passes the verdict. It is tested before the
    // form is read, so a refused post never gets as far as the store.
    if (!formTokenOk) {
        return PageReply(403, "Refused",
                         "<h1>Refused</h1><p>This form did not come from this console's own "
                         "page. No answer was recorded.</p>",
                         "");
    }
    uint32_t receipt = 0;
    if (!ParseReceipt(Param(form, "receipt"), &receipt)) {
        return NoSuchRegistration(400);
    }
    int disclosure = DISCLOSURE_UNKNOWN;
    if (!ParseDisclosureAnswer(Param(form, "answer"), &disclosure)) {
        return PageReply(400, "Not recorded",
                         "<h1>Not recorded</h1><p class=\"error\">The answer must be "
                         "Yes, No or No answer.</p>",
                         "");
    }
    bool found = false;
    std::string error;
    // No Load beforehand: one call both changes the row and reports through found whether it was
    // there, so a registration deleted in the meantime ends as a 404.
    if (!store.SetDisclosure(receipt, disclosure, actor, &found, &error)) {
        log.Write("console: recording a disclosure answer failed: " + error);
        return PageReply(500, "Error", "<h1>The answer could not be recorded</h1>", "");
    }
    if (!found) {
        return NoSuchRegistration(404);
    }
    // Logged only once the store has accepted the change, with the actor and the answer in words.
    log.Write("console: " + actor + " set the disclosure answer of receipt " + std::to_string(receipt) +
              " to " + DisclosureWord(disclosure));
    // Only the receipt goes into the address, so the list's filter and page are not carried past
    // this point.
    return SeeOther("/record?receipt=" + std::to_string(receipt));
}

ConsoleReply DeleteRoute(RegistrationStore& store, EventLog& log, const ConsoleParams& form, bool formTokenOk,
                         const std::string& actor) {
    if (!formTokenOk) {
        return PageReply(403, "Refused",
                         "<h1>Refused</h1><p>This form did not come from this console's own "
                         "page. Nothing was deleted.</p>",
                         "");
    }
    uint32_t receipt = 0;
    if (!ParseReceipt(Param(form, "receipt"), &receipt)) {
        return NoSuchRegistration(400);
    }
    bool found = false;
    std::string error;
    // Time and actor are handed to the store with the deletion. A second post of the same form
    // finds nothing and gets the 404 below.
    if (!store.Delete(receipt, actor, UtcNowIso8601(), &found, &error)) {
        log.Write("console: deleting registration " + std::to_string(receipt) + " failed: " + error);
        return PageReply(500, "Error", "<h1>The registration could not be deleted</h1>", "");
    }
    if (!found) {
        return NoSuchRegistration(404);
    }
    log.Write("console: registration " + std::to_string(receipt) + " deleted by " + actor);
    ConsoleParams back = form;
    back.erase("page");  // the list is shorter now; its first page
    // Besides the list's state the form holds the receipt and the form token; ListContext leaves
    // both out, so the token does not end up in the address.
    std::string context = ListContext(back);
    // Deleting receipt 7 from a list filtered by name=Ann leads to /?deleted=7&name=Ann.
    // ListContext does not keep deleted, so links built from it later lose that mark.
    return SeeOther(WithContext("/?deleted=" + std::to_string(receipt), context));
}
