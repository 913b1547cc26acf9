// A stand-in page for the shell's scripts: a fresh window, document and fetch per test, with
// every bridge request recorded and answered by the test's own function.
import { readFileSync } from 'node:fs';

const root = new URL('../', import.meta.url);
export const source = (file) => readFileSync(new URL(file, root), 'utf8');

export function jsonAnswer(value, status = 200) {
  return new Response(JSON.stringify(value), { status, headers: { 'Content-Type': 'application/json' } });
}

export function bytesAnswer(bytes) {
  return new Response(new Uint8Array(bytes), { status: 200, headers: { 'Content-Type': 'application/octet-stream' } });
}

export function makePage({ answer = () => jsonAnswer(null), readyState = 'complete' } = {}) {
  const requests = [];
  const listeners = new Map();
  const on = (target) => (type, listener, capture) => {
    const key = `${target}:${type}`;
    if (!listeners.has(key)) listeners.set(key, []);
    listeners.get(key).push({ listener, capture });
  };
  const window = {
    addEventListener: on('window'),
    alert: null,
    confirm: null,
    async fetch(url, init) {
      const body = init.body;
      requests.push({
        url,
        method: init.method,
        headers: new Headers(init.headers),
        body,
        text: typeof body === 'string' ? body : new TextDecoder().decode(body),
        json: () => JSON.parse(body),
      });
      return answer(url, init);
    },
  };
  const body = { addEventListener: on('body') };
  const document = {
    readyState,
    addEventListener: on('document'),
    querySelector: (selector) => (selector === 'body' ? body : null),
  };
  const run = (text) => new Function('window', 'document', text)(window, document);
  const page = {
    window,
    document,
    requests,
    listeners: (key) => (listeners.get(key) || []).map((entry) => entry.listener),
    entries: (key) => listeners.get(key) || [],
    run,
    bootstrap(key = 'k'.repeat(20), label = 'main') {
      run(
        source('bootstrap.js')
          .replaceAll('__TERN_INVOKE_KEY__', JSON.stringify(key))
          .replaceAll('__TERN_WINDOW_LABEL__', JSON.stringify(label)),
      );
      return page;
    },
    apis(files = ['api/core.js', 'api/dialog.js', 'api/fs.js', 'api/opener.js', 'api/shell.js']) {
      for (const file of files) run(source(file));
      return page;
    },
    last: () => requests[requests.length - 1],
  };
  return page;
}

export const flush = () => new Promise((resolve) => setImmediate(resolve));
