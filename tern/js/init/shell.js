// Opens links that ask for a new window with the system's handler instead of the web view.
(function () {
  'use strict';
  const prefixes = ['http://', 'https://', 'mailto:', 'tel:'];
  function interceptLinks() {
    document.querySelector('body').addEventListener('click', function (event) {
      for (let element = event.target; element; element = element.parentElement) {
        if (!element.matches || !element.matches('a')) continue;
        const url = element.href;
        if (typeof url === 'string' && url !== '' && prefixes.some((p) => url.startsWith(p)) &&
            element.target === '_blank') {
          window.__BRIDGE_INTERNALS__.invoke('plugin:shell|open', { path: url });
          event.preventDefault();
        }
        return;
      }
    });
  }
  if (document.readyState === 'interactive' || document.readyState === 'complete') {
    interceptLinks();
  } else {
    window.addEventListener('DOMContentLoaded', interceptLinks, true);
  }
})();
