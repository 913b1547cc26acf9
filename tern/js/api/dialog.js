// Native file and message dialogs for the page.
(function () {
  'use strict';
  const bridge = window.__BRIDGE__;
  const internals = window.__BRIDGE_INTERNALS__;
  if (!bridge || !internals) return;

  const invoke = (cmd, args) => internals.invoke(cmd, args);

  // A text second argument is the title, as a shorthand.
  function messageArgs(message, options) {
    const opts = typeof options === 'string' ? { title: options } : options || {};
    return {
      message: String(message),
      title: opts.title,
      kind: opts.kind,
    };
  }

  async function open(options = {}) {
    return invoke('plugin:dialog|open', { options });
  }

  async function save(options = {}) {
    return invoke('plugin:dialog|save', { options });
  }

  async function message(text, options) {
    return invoke('plugin:dialog|message', messageArgs(text, options));
  }

  Object.defineProperty(bridge, 'dialog', {
    value: Object.freeze({ open, save, message }),
    writable: false,
    configurable: false,
    enumerable: true,
  });
})();
