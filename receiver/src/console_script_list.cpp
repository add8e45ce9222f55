// The registrations list: filter, product picker, sortable columns, page
// size, empty states and the links that keep the list's place.
#include "console_script.h"

// Turns the address's query into the registrations list: the query fills the search form, builds
// the export, heading and page links, and is passed on to the JSON API, whose rows are then drawn.
// The query is the only place the list's state is kept, so each link carries the parts it needs.
// The products and the rows are asked for side by side, and the page counts as ready when both
// have ended. A failed product request is dropped silently, since the list works without
// suggestions; a failed search is shown in the summary.
const char ConsoleScriptList[] = R"JS(
Console.pages.list = function () {
  var el = Console.el, byId = Console.byId;
  var q = new URLSearchParams(window.location.search);
  var filterKeys = ['name', 'product', 'from', 'to'];
  var viewKeys = filterKeys.concat(['sort', 'order', 'per-page']);
  var view = new URLSearchParams();
  viewKeys.forEach(function (k) {
    var v = q.get(k);
    if (!v) return;
    view.set(k, v);
    var input = byId('f-' + k);
    if (!input) return;
    if (input.tagName === 'SELECT' && !Array.prototype.some.call(input.options, function (o) { return o.value === v; })) {
      input.appendChild(el('option', v));
    }
    input.value = v;
  });
  var filtered = filterKeys.some(function (k) { return !!q.get(k); });
  var page = Math.max(1, parseInt(q.get('page') || '1', 10) || 1);
  var sort = q.get('sort') || 'receipt';
  var order = q.get('order') || (sort === 'receipt' || sort === 'received' ? 'desc' : 'asc');

  var deleted = q.get('deleted');
  if (deleted && /^[0-9]+$/.test(deleted)) {
    var notice = byId('notice');
    notice.textContent = 'Registration ' + deleted + ' was deleted. The audit trail keeps a line of it, ' +
      'without personal data.';
    notice.hidden = false;
  }

  function exportLink(id, kind) {
    var p = new URLSearchParams();
    filterKeys.forEach(function (k) { if (q.get(k)) p.set(k, q.get(k)); });
    p.set('kind', kind);
    byId(id).href = '/export.csv?' + p.toString();
  }
  exportLink('export-full', 'full');
  exportLink('export-third-party', 'third-party');

  // Each heading sorts by its column; a second click turns the order.
  Array.prototype.forEach.call(document.querySelectorAll('#registrations th[data-sort]'), function (th) {
    var key = th.dataset.sort;
    var p = new URLSearchParams(view);
    p.delete('page');
    var first = key === 'receipt' || key === 'received' ? 'desc' : 'asc';
    var next = key === sort ? (order === 'asc' ? 'desc' : 'asc') : first;
    p.set('sort', key);
    p.set('order', next);
    th.querySelector('a').href = '/?' + p.toString();
    if (key === sort) {
      th.setAttribute('aria-sort', order === 'asc' ? 'ascending' : 'descending');
      th.className = order === 'asc' ? 'sorted-asc' : 'sorted-desc';
    }
  });

  // The page is ready once the picker has its products as well.
  var picker = Console.getJson('/api/products').then(function (data) {
    var list = byId('product-choices');
    data.products.forEach(function (p) {
      var o = el('option');
      o.value = p.product;
      o.label = p.product + ' (' + p.count + ')';
      list.appendChild(o);
    });
  }).catch(function () {});

  // The answer and where it came from: the player, or the maker from a mailed card.
  function consentText(r) {
    var text = r.disclosure === 'yes' ? 'Yes' : (r.disclosure === 'no' ? 'No' : 'No answer (not shared)');
    if (r.disclosure_source === 'player') text += ' (player)';
    else if (r.disclosure_source === 'maker') text += ' (maker)';
    return text;
  }

  var summary = byId('summary');
  var api = new URLSearchParams(view);
  api.set('page', String(page));
  Console.getJson('/api/registrations?' + api.toString()).then(function (data) {
    var body = document.querySelector('#registrations tbody');
    var context = new URLSearchParams(view);
    context.set('page', String(page));
    data.rows.forEach(function (r) {
      var tr = el('tr');
      tr.dataset.receipt = String(r.receipt);
      if (r.disclosure !== 'yes') tr.className = 'no-third-parties';
      var receipt = el('td');
      var link = el('a', r.receipt);
      link.href = '/record?receipt=' + encodeURIComponent(r.receipt) + '&' + context.toString();
      receipt.appendChild(link);
      tr.appendChild(receipt);
      var received = el('td');
      received.appendChild(Console.timeElement(r.received));
      tr.appendChild(received);
      [r.product, r.first_name, r.last_name, r.city, r.country].forEach(function (v) {
        tr.appendChild(el('td', v));
      });
      tr.appendChild(el('td', consentText(r), r.disclosure === 'yes' ? 'consent-yes' : 'consent-no'));
      body.appendChild(tr);
    });
    var first = data.total === 0 ? 0 : data.offset + 1;
    var last = data.offset + data.rows.length;
    summary.textContent = data.total + (data.total === 1 ? ' registration' : ' registrations') +
      (data.total ? ', showing ' + first + ' to ' + last : '');
    summary.dataset.total = String(data.total);
    if (data.rows.length === 0) {
      var empty = byId('empty');
      if (data.total > 0) {
        empty.appendChild(el('p', 'This page is past the end of the list.'));
      } else if (filtered) {
        empty.appendChild(el('p', 'No registration matches this search.'));
        empty.appendChild(el('p', 'Try part of a name, another product or a wider date range, or clear the filters.'));
      } else {
        empty.appendChild(el('p', 'No registrations yet.'));
        empty.appendChild(el('p', 'Each registration a game sends appears here as soon as the receiver has stored it.'));
      }
      empty.dataset.kind = data.total > 0 ? 'past-end' : (filtered ? 'no-match' : 'no-registrations');
      empty.hidden = false;
      byId('registrations').hidden = true;
    }
    byId('page-at').textContent = data.total ? 'page ' + page + ' of ' + Math.max(1, Math.ceil(data.total / data.per_page)) : '';
    function pageLink(id, to, show) {
      var a = byId(id);
      var p = new URLSearchParams(view); p.set('page', String(to));
      a.href = '/?' + p.toString();
      a.hidden = !show;
    }
    pageLink('page-prev', page - 1, page > 1);
    pageLink('page-next', page + 1, last < data.total);
    return picker;
  }).catch(function (e) {
    Console.showError(summary, 'The search could not be made', e);
    return picker;
  }).then(Console.ready);
};
)JS";
