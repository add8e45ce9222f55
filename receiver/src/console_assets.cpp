// The console's script and style sheet. The script builds every piece of
// received text into the page with textContent, never as HTML.
#include "console_assets.h"

const char kConsoleScript[] = R"JS('use strict';
(function () {
  function el(tag, text, cls) {
    var e = document.createElement(tag);
    if (text !== undefined && text !== null) e.textContent = String(text);
    if (cls) e.className = cls;
    return e;
  }

  function getJson(url) {
    return fetch(url, {credentials: 'same-origin', headers: {'Accept': 'application/json'}})
      .then(function (r) {
        if (r.status === 401) { window.location.href = '/login'; throw new Error('not logged in'); }
        if (!r.ok) throw new Error(url + ': ' + r.status);
        return r.json();
      });
  }

  function filterParams() {
    var q = new URLSearchParams(window.location.search);
    var keep = new URLSearchParams();
    ['name', 'product', 'from', 'to'].forEach(function (k) {
      var v = q.get(k);
      if (v) keep.set(k, v);
      var input = document.getElementById('f-' + k);
      if (input && v) input.value = v;
    });
    return keep;
  }

  function showError(where, error) {
    where.textContent = 'Could not load: ' + error.message;
    where.className = 'error';
  }

  // The answer and where it came from: the player, or the maker from a mailed card.
  function consentText(r) {
    var text = r.disclosure === 'yes' ? 'Yes' : (r.disclosure === 'no' ? 'No' : 'No answer (not shared)');
    if (r.disclosure_source === 'player') text += ' (player)';
    else if (r.disclosure_source === 'maker') text += ' (maker)';
    return text;
  }

  function listPage() {
    var filter = filterParams();
    var q = new URLSearchParams(window.location.search);
    var page = Math.max(1, parseInt(q.get('page') || '1', 10) || 1);
    var api = new URLSearchParams(filter);
    api.set('page', String(page));
    var full = new URLSearchParams(filter); full.set('kind', 'full');
    var third = new URLSearchParams(filter); third.set('kind', 'third-party');
    document.getElementById('export-full').href = '/export.csv?' + full.toString();
    document.getElementById('export-third-party').href = '/export.csv?' + third.toString();
    var summary = document.getElementById('summary');
    getJson('/api/registrations?' + api.toString()).then(function (data) {
      var body = document.querySelector('#registrations tbody');
      data.rows.forEach(function (r) {
        var tr = el('tr');
        tr.dataset.receipt = String(r.receipt);
        if (r.disclosure !== 'yes') tr.className = 'no-third-parties';
        var receipt = el('td');
        var link = el('a', r.receipt);
        link.href = '/record?receipt=' + encodeURIComponent(r.receipt);
        receipt.appendChild(link);
        tr.appendChild(receipt);
        [r.received, r.product, r.first_name, r.last_name, r.city, r.country].forEach(function (v) {
          tr.appendChild(el('td', v));
        });
        var consent = el('td', consentText(r), r.disclosure === 'yes' ? 'consent-yes' : 'consent-no');
        tr.appendChild(consent);
        body.appendChild(tr);
      });
      var first = data.total === 0 ? 0 : data.offset + 1;
      var last = data.offset + data.rows.length;
      summary.textContent = data.total + (data.total === 1 ? ' registration' : ' registrations') +
        (data.total ? ', showing ' + first + ' to ' + last : '');
      summary.dataset.total = String(data.total);
      document.getElementById('page-at').textContent = 'page ' + page;
      function pageLink(id, to, show) {
        var a = document.getElementById(id);
        var p = new URLSearchParams(filter); p.set('page', String(to));
        a.href = '/?' + p.toString();
        a.hidden = !show;
      }
      pageLink('page-prev', page - 1, page > 1);
      pageLink('page-next', page + 1, last < data.total);
      document.body.dataset.ready = '1';
    }).catch(function (e) { showError(summary, e); });
  }

  var charts = {};
  function chart(id, kind, counts, label) {
    var canvas = document.getElementById(id);
    if (!canvas || typeof Chart === 'undefined') return;
    charts[id] = new Chart(canvas, {
      type: kind,
      data: {labels: counts.labels, datasets: [{label: label, data: counts.counts,
        backgroundColor: ['#2f6690', '#3a7ca5', '#81c3d7', '#d9dcd6', '#16425b', '#f4a259', '#bc4b51', '#5b8e7d']}]},
      options: {animation: false, responsive: true, maintainAspectRatio: true, aspectRatio: 1.5,
        plugins: {legend: {display: kind === 'doughnut', position: 'bottom'}},
        scales: kind === 'doughnut' ? {} : {y: {beginAtZero: true, ticks: {precision: 0}}}}
    });
  }

  function overviewPage() {
    var summary = document.getElementById('overview-summary');
    getJson('/api/overview').then(function (o) {
      summary.textContent = o.registrations + ' registrations, ' + o.with_hardware +
        ' of them with the hardware information';
      chart('chart-per-day', 'bar', o.per_day, 'registrations');
      chart('chart-per-product', 'bar', o.per_product, 'registrations');
      Object.keys(o.shares).forEach(function (k) {
        chart('chart-' + k, 'doughnut', o.shares[k], o.shares[k].title);
      });
      document.body.dataset.ready = '1';
    }).catch(function (e) { showError(summary, e); });
  }

  document.addEventListener('DOMContentLoaded', function () {
    var page = document.body.dataset.page;
    if (page === 'list') listPage();
    else if (page === 'overview') overviewPage();
    else document.body.dataset.ready = '1';
  });
})();
)JS";

const char kConsoleStyle[] = R"CSS(body { font-family: sans-serif; margin: 0; color: #1d1d1f; background: #fafafa; }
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
.charts { display: grid; grid-template-columns: repeat(auto-fill, minmax(240px, 1fr)); gap: 0.8em; }
.charts section { background: #fff; border: 1px solid #ccd; padding: 0.5em; }
table.record th { background: #f0f3f5; }
form.login { margin-top: 1em; }
form.disclosure { margin: 0.4em 0 0.8em; }
)CSS";
