// The part of the console's script every page shares: building elements
// from text, asking the JSON API (with the server's reason when it refuses),
// times in the browser's zone, and starting the page's own part.
#include "console_script.h"

// Builds the one global object, Console, that the page parts work through. Each page part puts a
// function into Console.pages under its page's name, and once the document is parsed the name in
// the body's data-page picks the one to run. Times already in the page are localized first. A page
// function calls ready itself when its data is in; a page without one is marked ready at once.
// Because the other parts use Console as they load, this part must come before them.
const char ConsoleScriptCommon[] = R"JS('use strict';
var Console = (function () {
  function el(tag, text, cls) {
    var e = document.createElement(tag);
    if (text !== undefined && text !== null) e.textContent = String(text);
    if (cls) e.className = cls;
    return e;
  }

  function byId(id) { return document.getElementById(id); }

  // The API's answer; a refusal becomes an error with the server's reason.
  function getJson(url) {
    return fetch(url, {credentials: 'same-origin', headers: {'Accept': 'application/json'}})
      .then(function (r) {
        if (r.status === 401) { window.location.href = '/login'; throw new Error('you are logged out'); }
        return r.json().catch(function () { return null; }).then(function (body) {
          if (!r.ok) throw new Error(body && body.error ? body.error : 'the console answered ' + r.status);
          return body;
        });
      });
  }

  function showError(where, what, error) {
    where.textContent = what + ': ' + error.message + '.';
    where.className = 'error';
  }

  function utcText(iso) { return String(iso).replace('T', ' ').replace('Z', ' UTC'); }

  // A stored time (UTC, ISO 8601) in the browser's time zone.
  function localText(iso) {
    var d = new Date(iso);
    if (isNaN(d.getTime())) return String(iso);
    return d.toLocaleString(undefined, {year: 'numeric', month: 'short', day: 'numeric',
      hour: '2-digit', minute: '2-digit', second: '2-digit'});
  }

  function timeElement(iso) {
    var t = el('time', localText(iso), 'local-time');
    t.setAttribute('datetime', iso);
    t.title = utcText(iso);
    return t;
  }

  // The times the server wrote as UTC, shown in the browser's zone.
  function localizeTimes(root) {
    Array.prototype.forEach.call(root.querySelectorAll('time.local-time'), function (t) {
      var iso = t.getAttribute('datetime');
      t.textContent = localText(iso);
      t.title = utcText(iso);
    });
  }

  // Tells whoever waits (the tests) that the page has its data: a count of
  // loads, so that a second load is told from the first.
  function ready() {
    document.body.dataset.loads = String((parseInt(document.body.dataset.loads || '0', 10) || 0) + 1);
    document.body.dataset.ready = '1';
  }

  var pages = {};
  document.addEventListener('DOMContentLoaded', function () {
    var page = pages[document.body.dataset.page];
    localizeTimes(document);
    if (page) page(); else ready();
  });

  return {el: el, byId: byId, getJson: getJson, showError: showError, timeElement: timeElement,
          ready: ready, pages: pages};
})();
)JS";
