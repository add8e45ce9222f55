// A form's body as browsers send it (application/x-www-form-urlencoded).
#ifndef TALLYFORM_RECEIVER_URL_FORM_TEXT_H
#define TALLYFORM_RECEIVER_URL_FORM_TEXT_H

#include <string>

// The decoded value of the first key=value pair named key in body ('+' is a
// space, %XX a byte); found false when there is none.
std::string FormValue(const std::string& body, const std::string& key, bool* found);

#endif
