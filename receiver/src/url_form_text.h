// A form's body as browsers send it (application/x-www-form-urlencoded).
#ifndef TALLYFORM_RECEIVER_URL_FORM_TEXT_H
#define TALLYFORM_RECEIVER_URL_FORM_TEXT_H

#include <map>
#include <string>

// The decoded value of the first key=value pair named key in body ('+' is a
// space, %XX a byte); found false when there is none.
std::string FormValue(const std::string& body, const std::string& key, bool* found);

// Every key=value pair of body, decoded.
std::multimap<std::string, std::string> FormFields(const std::string& body);

// text for a URL's query or a form: letters, digits and - _ . ~ as they
// are, every other byte as %XX.
std::string FormEncode(const std::string& text);

#endif
