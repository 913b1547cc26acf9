// Opening addresses and files with the system's default handlers.
(function () {
  'use strict';
  const bridge = window.__BRIDGE__;
  const internals = window.__BRIDGE_INTERNALS__;
  if (!bridge || !internals) return;

  const invoke = (cmd, args) => internals.invoke(cmd, args);

  Object.defineProperty(bridge, 'opener', {
    value: Object.freeze({
      openUrl: (url, openWith) => invoke('plugin:opener|open_url', { url: String(url), with: openWith }),
      openPath: (path, openWith) => invoke('plugin:opener|open_path', { path, with: openWith }),
      revealItemInDir: (path) => invoke('plugin:opener|reveal_item_in_dir', { path }),
    }),
    writable: false,
    configurable: false,
    enumerable: true,
  });
})();
