// Text put into HTML: every character that HTML gives a meaning becomes an
// entity, so that received text shows as text wherever the server writes it.
#ifndef TALLYFORM_RECEIVER_HTML_TEXT_H
#define TALLYFORM_RECEIVER_HTML_TEXT_H

#include <string>

// & < > " ' as entities; safe between tags and inside quoted attributes.
std::string HtmlEscape(const std::string& text);

#endif
