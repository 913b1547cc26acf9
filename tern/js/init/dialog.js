// Shows the page's alert and confirm texts in native message boxes.
(function () {
  'use strict';
  window.alert = function (message) {
    window.__BRIDGE_INTERNALS__.invoke('plugin:dialog|message', { message: String(message) });
  };
  window.confirm = async function (message) {
    return window.__BRIDGE_INTERNALS__.invoke('plugin:dialog|confirm', { message: String(message) });
  };
})();
