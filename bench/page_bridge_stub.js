// Stands in for Keplin's host bridge when the benchmarks load the page outside Keplin (in the minimal
// web view or a browser's app window): it answers the page's calls from memory, as the host would in a
// fresh home, so that the page runs the whole of its start-up there too.
(() => {
  const files = new Map();
  const answer = (value) => new Promise((resolve) => setTimeout(() => resolve(value), 0));
  window.__BRIDGE__ = {
    path: {
      appDataDir: () => answer('/home/bench/.local/share/com.tolvi.keplin'),
      documentDir: () => answer('/home/bench/Documents'),
      join: (...parts) => answer(parts.join('/')),
    },
    fs: {
      exists: (path) => answer(files.has(path)),
      mkdir: (path) => answer(void files.set(path, '')),
      readTextFile: (path) => (files.has(path) ? answer(files.get(path)) : Promise.reject(`${path}: not found`)),
      writeTextFile: (path, text) => answer(void files.set(path, text)),
    },
    dialog: { open: () => answer(null), save: () => answer(null), message: () => answer() },
    shell: { open: () => answer() },
  };
})();
