// A small client of WebKitGTK's own remote inspector, the way the window
// scripts look inside the real window's page: the program started with
// WEBKIT_INSPECTOR_HTTP_SERVER=127.0.0.1:PORT lists its page on that port, and
// the page's inspector answers over a web socket. Nothing in the program is
// changed for it.
//
//   const page = await connectInspector(port);
//   await page.evaluate('document.title');   // the value, awaited if a promise
//   page.close();
import WebSocket from 'ws';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The page's socket as the server's listing names it, once the page is there.
async function pageSocket(port, timeoutMs) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    try {
      const listing = await (await fetch(`http://127.0.0.1:${port}/`)).text();
      const socket = /\/socket\/\d+\/\d+\/WebPage/.exec(listing);
      if (socket) return `ws://127.0.0.1:${port}${socket[0]}`;
    } catch {}
    if (Date.now() > until) throw new Error(`no page to inspect on port ${port}`);
    await sleep(100);
  }
}

export async function connectInspector(port, { timeoutMs = 30_000 } = {}) {
  const ws = new WebSocket(await pageSocket(port, timeoutMs));
  await new Promise((resolve, reject) => {
    ws.once('open', resolve);
    ws.once('error', reject);
  });
  // The socket speaks to the page's target list; each command goes to the
  // page's own target, wrapped, and its answer comes back wrapped.
  let target = null;
  let nextId = 1;
  let nextOuterId = 1;
  const pending = new Map();
  const targetReady = new Promise((resolve) => {
    ws.on('message', (data) => {
      const message = JSON.parse(data.toString());
      if (message.method === 'Target.targetCreated' && message.params.targetInfo.type === 'page') {
        target = message.params.targetInfo.targetId;
        resolve();
      } else if (message.method === 'Target.dispatchMessageFromTarget') {
        const inner = JSON.parse(message.params.message);
        const waiter = pending.get(inner.id);
        if (waiter) {
          pending.delete(inner.id);
          if (inner.error) waiter.reject(new Error(inner.error.message));
          else waiter.resolve(inner.result);
        }
      }
    });
  });
  await Promise.race([
    targetReady,
    sleep(timeoutMs).then(() => {
      throw new Error('the inspector named no page target');
    }),
  ]);

  const send = (method, params = {}) =>
    new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, { resolve, reject });
      ws.send(
        JSON.stringify({
          id: nextOuterId++,
          method: 'Target.sendMessageToTarget',
          params: { targetId: target, message: JSON.stringify({ id, method, params }) },
        }),
      );
    });

  return {
    send,
    /** The value of the expression in the page, awaited when it is a promise; thrown when it throws. */
    async evaluate(expression) {
      const held = await send('Runtime.evaluate', { expression: `Promise.resolve(${expression})` });
      if (held.wasThrown) throw new Error(`in the page: ${held.result.description}`);
      const settled = await send('Runtime.awaitPromise', { promiseObjectId: held.result.objectId, returnByValue: true });
      if (settled.wasThrown) throw new Error(`in the page: ${settled.result.description}`);
      return settled.result.value;
    },
    close: () => ws.close(),
  };
}
