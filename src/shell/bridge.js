// The page's side of the window shell. Runs at document start in the top
// frame, before any script of the page, and defines
//   window.__MORVANE__.invoke(cmd, args)  one call to the shell; the promise
//       resolves with the parsed JSON answer or rejects with the error text;
//   window.__MORVANE__.onMessage(cb)      the shell's own messages (updater
//       progress), in the order sent; messages that arrive before the first
//       listener wait for it.
// It also carries the title bar's drag region: a primary-button press
// directly on an element marked data-morvane-drag-region moves the window,
// a double press toggles maximize.
(() => {
  'use strict';
  if (window.__MORVANE__) return;

  // The test harness of the browser tests sets its own transport before
  // this script runs; the window shell uses its script message handler.
  const transport = window.__MORVANE_TRANSPORT__;
  delete window.__MORVANE_TRANSPORT__;
  const handler = transport ? null : window.webkit.messageHandlers.morvane;
  const post = transport || ((text) => handler.postMessage(text));

  function invoke(cmd, args = {}) {
    let message;
    try {
      if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
        const view = args instanceof ArrayBuffer
          ? new Uint8Array(args)
          : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
        message = JSON.stringify({ cmd, bytes: Array.from(view) });
      } else {
        message = JSON.stringify({ cmd, args });
      }
    } catch (e) {
      return Promise.reject(String(e));
    }
    return Promise.resolve()
      .then(() => post(message))
      .then(
        (text) => {
          const answer = JSON.parse(text);
          if ('ok' in answer) return answer.ok;
          throw answer.err;
        },
        (e) => {
          throw typeof e === 'string' ? e : String(e && e.message ? e.message : e);
        },
      );
  }

  const listeners = [];
  const waiting = [];

  function deliver(message) {
    if (listeners.length === 0) {
      waiting.push(message);
      return;
    }
    for (const listener of listeners) {
      try {
        listener(message);
      } catch (e) {
        console.error(e);
      }
    }
  }

  function onMessage(callback) {
    if (typeof callback !== 'function') return;
    listeners.push(callback);
    if (listeners.length === 1) waiting.splice(0).forEach(deliver);
  }

  Object.defineProperty(window, '__MORVANE__', {
    value: Object.freeze({ invoke, onMessage }),
    enumerable: false,
    writable: false,
    configurable: false,
  });
  // The shell's way in: it evaluates __MORVANE_DELIVER__(message).
  Object.defineProperty(window, '__MORVANE_DELIVER__', {
    value: deliver,
    enumerable: false,
    writable: false,
    configurable: false,
  });

  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0) return;
    const target = event.target;
    if (!(target instanceof Element)) return;
    const mark = target.getAttribute('data-morvane-drag-region');
    if (mark === null || mark === 'false') return;
    event.preventDefault();
    const operation = event.detail === 2 ? 'window:internal_toggle_maximize' : 'window:start_dragging';
    invoke(operation).catch((e) => console.error(e));
  });
})();
