// The overview's charts: counts with their shares, legends in the order the
// server gives, colours told apart, and a time range for each chart.
#include "console_script.h"

// Draws the overview's charts from one answer of the JSON API, then lets each chart be redrawn
// alone. The first answer fills every chart that has a range control; changing a control asks the
// API again for that range and redraws only its own chart. The charts object keeps the live chart
// for each key, and the old one is destroyed first because Chart.js refuses a canvas still in use.
// A range change sets the page's ready mark to 0, and it returns to 1 whether the request succeeds
// or fails.
const char ConsoleScriptOverview[] = R"JS(
Console.pages.overview = function () {
  var byId = Console.byId;
  // Colours that stay distinct for colour-blind readers; grey for the catch-alls.
  var palette = ['#0072B2', '#E69F00', '#009E73', '#CC79A7', '#56B4E9', '#D55E00', '#F0E442', '#332288',
                 '#882255', '#117733', '#44AA99', '#999933'];
  var grey = '#A0A0A0';
  var charts = {};

  function colours(labels) {
    var i = 0;
    return labels.map(function (l) {
      return /^(Unknown|Not answered)/.test(l) ? grey : palette[(i++) % palette.length];
    });
  }
  function share(n, total) {
    return total ? (Math.round(n * 1000 / total) / 10) + '%' : '0%';
  }
  function sum(counts) { return counts.reduce(function (a, b) { return a + b; }, 0); }

  function draw(key, counts, title) {
    var canvas = byId('chart-' + key);
    if (!canvas || typeof Chart === 'undefined') return;
    if (charts[key]) charts[key].destroy();
    var total = sum(counts.counts);
    byId('total-' + key).textContent = total ? total + ' counted' : 'Nothing in this time range.';
    var doughnut = key !== 'per-day' && key !== 'per-product';
    var tooltip = {callbacks: {label: function (c) {
      var n = doughnut ? c.parsed : c.parsed.y;
      return (c.label || '') + ': ' + n + ' (' + share(n, total) + ')';
    }}};
    var options = {animation: false, responsive: true, maintainAspectRatio: true, aspectRatio: 1.5,
      plugins: {tooltip: tooltip, legend: {display: doughnut, position: 'bottom', align: 'start'}}};
    if (doughnut) {
      options.plugins.legend.labels = {generateLabels: function (chart) {
        var items = Chart.overrides.doughnut.plugins.legend.labels.generateLabels(chart);
        items.forEach(function (item) {
          var n = counts.counts[item.index];
          item.text = counts.labels[item.index] + ': ' + n + ' (' + share(n, total) + ')';
        });
        return items;
      }};
    } else {
      options.scales = {y: {beginAtZero: true, ticks: {precision: 0}}};
    }
    charts[key] = new Chart(canvas, {
      type: doughnut ? 'doughnut' : 'bar',
      data: {labels: counts.labels, datasets: [{label: title, data: counts.counts,
        backgroundColor: key === 'per-day' ? palette[0] : colours(counts.labels)}]},
      options: options
    });
  }

  function drawFrom(o, key) {
    if (key === 'per-day') draw(key, o.per_day, 'registrations');
    else if (key === 'per-product') draw(key, o.per_product, 'registrations');
    else draw(key, o.shares[key], o.shares[key].title);
  }

  // The range a chart's control names: from that many days back to today (UTC).
  function rangeQuery(value) {
    if (value === 'all') return '';
    var days = parseInt(value, 10);
    var to = new Date();
    var from = new Date(to.getTime() - (days - 1) * 86400000);
    return '?from=' + from.toISOString().slice(0, 10) + '&to=' + to.toISOString().slice(0, 10);
  }

  var summary = byId('overview-summary');
  Console.getJson('/api/overview').then(function (o) {
    summary.textContent = o.registrations + ' registrations, ' + o.with_hardware +
      ' of them with the hardware information';
    if (o.registrations === 0) {
      var empty = byId('empty');
      empty.textContent = 'No registrations yet: the charts fill as registrations arrive.';
      empty.hidden = false;
    }
    Array.prototype.forEach.call(document.querySelectorAll('select.range'), function (s) {
      drawFrom(o, s.dataset.chart);
      s.addEventListener('change', function () {
        document.body.dataset.ready = '0';
        Console.getJson('/api/overview' + rangeQuery(s.value)).then(function (part) {
          drawFrom(part, s.dataset.chart);
          Console.ready();
        }).catch(function (e) {
          Console.showError(byId('total-' + s.dataset.chart), 'Could not load', e);
          Console.ready();
        });
      });
    });
    Console.ready();
  }).catch(function (e) {
    Console.showError(summary, 'The overview could not be loaded', e);
    Console.ready();
  });
};
)JS";
