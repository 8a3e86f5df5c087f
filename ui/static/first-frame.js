// Runs in the document's head, before the stylesheet applies and before
// anything is drawn: the stored theme, motion and backdrop go onto the root
// element here, so the first frame already shows them. The settings module
// applies the same values again when it is evaluated, and from then on owns
// them; both read the stored entry by the same rules.
(function () {
  'use strict';
  var stored = {};
  try {
    var parsed = JSON.parse(window.localStorage.getItem('morvane.settings') || '{}');
    if (parsed !== null && typeof parsed === 'object' && !Array.isArray(parsed)) stored = parsed;
  } catch (e) {
    // No storage, or an entry that is not JSON: the defaults.
  }
  function field(name, fallback) {
    var value = stored[name];
    return value === undefined || value === null ? fallback : value;
  }
  var root = document.documentElement;
  root.setAttribute('data-theme', String(field('theme', 'dark')));
  root.setAttribute('data-motion', field('reduceMotion', false) ? 'reduced' : 'full');
  root.setAttribute('data-backdrop', field('showBackdrop', true) ? 'on' : 'off');
})();
