// The opener's page script: a click on a web, mail or telephone link that
// targets a new window, or is made with Ctrl or Shift held, goes to the
// system's default handler instead of navigating the page.
(() => {
  'use strict';
  const handled = new Set(['http:', 'https:', 'mailto:', 'tel:']);
  document.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0) return;
    const target = event.target;
    const link = target instanceof Element ? target.closest('a[href]') : null;
    if (!link) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(link.href, window.location.href);
    } catch {
      return;
    }
    if (!handled.has(url.protocol)) return;
    event.preventDefault();
    window.__MORVANE__.invoke('opener:open_url', { url: url.href }).catch((e) => console.error(e));
  });
})();
