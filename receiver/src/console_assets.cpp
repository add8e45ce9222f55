// The console's script, style sheet and icon. The script builds every piece
// of received text into the page with textContent, never as HTML.
#include "console_assets.h"

#include "console_script.h"

// Defines the console's script, style sheet and icon as constants held in memory, so serving them
// reads no file. The script is joined from separate pieces during static initialisation, so
// another file's static initialiser must not count on it being filled. The style sheet and icon
// are plain character arrays, ready from the start. The shared piece of the script comes first in
// the joined text.
const std::string ConsoleScript =
    std::string(ConsoleScriptCommon) + ConsoleScriptList + ConsoleScriptOverview;

// The raw literal passes backslashes through untouched: \25B2 and \25BC reach the browser as CSS
// escapes for the up and down triangles, where an ordinary literal would read \25 as an octal
// escape. The text ends at the closing parenthesis followed by CSS and a quote. Class names such
// as disclosure, record and note are also written in the page code, so rename them in both places.
const char ConsoleStyle[] =
    R"CSS(body { font-family: sans-serif; margin: 0; color: #1d1d1f; background: #fafafa; }
header { background: #16425b; color: #fff; padding: 0.5em 1em; display: flex; align-items: center; gap: 2em; }
header .brand { font-weight: bold; }
header nav { display: flex; gap: 1em; align-items: center; }
header nav a { color: #fff; }
form.logout { display: inline; margin: 0; }
main { padding: 0.5em 1em 2em; }
h1 { font-size: 1.4em; }
h2 { font-size: 1.05em; margin: 0.4em 0; }
table { border-collapse: collapse; background: #fff; }
th, td { border: 1px solid #ccd; padding: 0.2em 0.5em; text-align: left; font-size: 0.9em; }
thead th { background: #e6ecf0; }
tr.no-third-parties td.consent-no { color: #9b2226; font-weight: bold; }
td.consent-yes { color: #2d6a4f; }
.error { color: #9b2226; font-weight: bold; }
.note { color: #555; font-size: 0.85em; max-width: 60em; }
.filter label { margin-right: 0.6em; }
.exports a { margin-right: 1.5em; }
.charts { display: grid; grid-template-columns: repeat(auto-fill, minmax(320px, 1fr)); gap: 0.8em; }
.charts section { background: #fff; border: 1px solid #ccd; padding: 0.5em; }
table.record th { background: #f0f3f5; }
form.login { margin-top: 1em; }
form.disclosure { margin: 0.4em 0 0.8em; }
th.sorted-asc a::after { content: " \25B2"; }
th.sorted-desc a::after { content: " \25BC"; }
th a.sort { color: inherit; text-decoration: none; }
th a.sort:hover { text-decoration: underline; }
.notice { background: #e8f4ea; border: 1px solid #2d6a4f; padding: 0.4em 0.8em; max-width: 60em; }
.empty { background: #fff; border: 1px dashed #99a; padding: 0.8em 1.2em; max-width: 50em; }
.empty p { margin: 0.3em 0; }
a.button { display: inline-block; padding: 0.1em 0.6em; border: 1px solid #99a; border-radius: 3px;
  background: #f0f0f3; color: #1d1d1f; text-decoration: none; font-size: 0.9em; }
.danger { color: #9b2226; }
button.danger { color: #fff; background: #9b2226; border: 1px solid #6a040f; padding: 0.3em 0.9em; }
.record-nav a, .record-actions a { margin-right: 1.2em; }
.chart-total { color: #555; font-size: 0.85em; margin: 0.2em 0; }
label.range { font-size: 0.85em; }
time.local-time { border-bottom: 1px dotted #99a; }
td:last-child:empty { color: #999; }
)CSS";

// The strokes are drawn on a 32 by 32 grid. The path starts at (8,9), runs right to 24 and down to
// 13, then forms a stem from x 14 to 18 that ends at y 25, which makes a T. The orange bar spans y
// 19 to 25 and so shares the T's base line.
const char ConsoleIcon[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">"
    "<rect width=\"32\" height=\"32\" rx=\"6\" fill=\"#16425b\"/>"
    "<path d=\"M8 9h16v4h-6v12h-4V13H8z\" fill=\"#fff\"/>"
    "<rect x=\"20\" y=\"19\" width=\"5\" height=\"6\" fill=\"#E69F00\"/></svg>";
