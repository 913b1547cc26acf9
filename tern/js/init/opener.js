// Sends links that would leave the page to the system's handler instead of the web view.
(function () {
  'use strict';
  const schemes = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find((node) => node && node.nodeName === 'A');
    if (!link || !link.href) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    const url = new URL(link.href);
    if (!schemes.includes(url.protocol)) return;
    event.preventDefault();
    window.__BRIDGE_INTERNALS__.invoke('plugin:opener|open_url', { url: url.href });
  });
})();
