// Sets up the bridge internals that every other page-side script of the shell goes through.
// The shell fills in the two placeholders with JSON string literals before it injects the text.
(function () {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__BRIDGE_INTERNALS__')) return;

  const invokeKey = __TERN_INVOKE_KEY__;
  const windowLabel = __TERN_WINDOW_LABEL__;
  const endpoint = 'ipc://localhost/';
  const fetchRequest = window.fetch.bind(window);

  const callbacks = new Map();
  let nextCallbackId = 1;
  let mockHandler = null;

  function isByteArray(value) {
    return Array.isArray(value) && value.every((b) => Number.isInteger(b) && b >= 0 && b <= 255);
  }

  function rawBody(args) {
    if (args instanceof ArrayBuffer) return new Uint8Array(args);
    if (ArrayBuffer.isView(args)) return new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
    if (isByteArray(args)) return Uint8Array.from(args);
    return null;
  }

  async function decodeError(response) {
    const text = await response.text();
    try {
      return JSON.parse(text);
    } catch (_) {
      return text;
    }
  }

  async function invoke(cmd, args = {}, options = {}) {
    if (mockHandler) return mockHandler(cmd, args, options);

    const headers = new Headers((options && options.headers) || {});
    let body = rawBody(args);
    if (body) {
      headers.set('Content-Type', 'application/octet-stream');
    } else {
      headers.set('Content-Type', 'application/json');
      body = JSON.stringify(args);
    }
    // Set last so that no caller-supplied header can stand in for it.
    headers.set('Tern-Invoke-Key', invokeKey);

    const response = await fetchRequest(endpoint + encodeURIComponent(cmd), { method: 'POST', body, headers });
    if (!response.ok) throw await decodeError(response);
    const type = (response.headers.get('Content-Type') || '').split(';')[0].trim().toLowerCase();
    if (type === 'application/octet-stream') return response.arrayBuffer();
    const text = await response.text();
    return text === '' ? null : JSON.parse(text);
  }

  // Host-to-page calls address page functions by number; the host runs them through runCallback.
  function transformCallback(callback, once = false) {
    const id = nextCallbackId++;
    callbacks.set(id, { callback, once });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function runCallback(id, payload) {
    const entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    if (typeof entry.callback === 'function') entry.callback(payload);
  }

  function setMockHandler(handler) {
    mockHandler = typeof handler === 'function' ? handler : null;
  }

  const internals = Object.freeze({
    invoke,
    transformCallback,
    unregisterCallback,
    runCallback,
    setMockHandler,
    metadata: Object.freeze({
      currentWindow: Object.freeze({ label: windowLabel }),
      currentWebview: Object.freeze({ windowLabel, label: windowLabel }),
    }),
    path: Object.freeze({ sep: '/', delimiter: ':' }),
  });

  Object.defineProperty(window, '__BRIDGE_INTERNALS__', {
    value: internals,
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
