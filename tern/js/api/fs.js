// File-system access for the page, limited by the host to the paths its scopes allow.
(function () {
  'use strict';
  const bridge = window.__BRIDGE__;
  const internals = window.__BRIDGE_INTERNALS__;
  if (!bridge || !internals) return;

  const invoke = (cmd, args, options) => internals.invoke(cmd, args, options);

  const SeekMode = Object.freeze({ Start: 0, Current: 1, End: 2 });

  function pathText(path) {
    return path instanceof URL ? path.toString() : path;
  }

  function bytesOf(data) {
    if (data instanceof Uint8Array) return data;
    if (data instanceof ArrayBuffer) return new Uint8Array(data);
    if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
    return Uint8Array.from(data);
  }

  // Bytes travel as the raw body; the target and the options go in headers. An absent options
  // value is sent as the text `undefined`, which the host reads as its defaults.
  function writeBytes(cmd, path, bytes, options) {
    return invoke(cmd, bytes, {
      headers: { path: encodeURIComponent(pathText(path)), options: String(JSON.stringify(options)) },
    });
  }

  function toDate(value) {
    return value === null || value === undefined ? null : new Date(value);
  }

  function fileInfo(raw) {
    return {
      ...raw,
      atime: toDate(raw.atime),
      mtime: toDate(raw.mtime),
      birthtime: toDate(raw.birthtime),
    };
  }

  async function readTextFile(path, options) {
    const bytes = await invoke('plugin:fs|read_text_file', { path: pathText(path), options });
    // The decoder's defaults drop a leading byte-order mark and turn malformed input into U+FFFD.
    return new TextDecoder().decode(bytes instanceof ArrayBuffer ? bytes : Uint8Array.from(bytes));
  }

  async function writeTextFile(path, data, options) {
    return writeBytes('plugin:fs|write_text_file', path, new TextEncoder().encode(data), options);
  }

  async function readFile(path, options) {
    const bytes = await invoke('plugin:fs|read_file', { path: pathText(path), options });
    return bytes instanceof ArrayBuffer ? new Uint8Array(bytes) : Uint8Array.from(bytes);
  }

  async function writeFile(path, data, options) {
    return writeBytes('plugin:fs|write_file', path, bytesOf(data), options);
  }

  // Each call of next() asks the host for one more line; null marks the end of the file.
  async function readTextFileLines(path, options) {
    const rid = await invoke('plugin:fs|read_text_file_lines', { path: pathText(path), options });
    return {
      [Symbol.asyncIterator]() {
        return this;
      },
      async next() {
        const line = await invoke('plugin:fs|read_text_file_lines_next', { rid });
        return line === null ? { value: undefined, done: true } : { value: line, done: false };
      },
    };
  }

  // The core's resource gives the id and close().
  class FileHandle extends bridge.core.Resource {
    // Fills the buffer from the file; null at the end of the file.
    async read(buffer) {
      if (buffer.byteLength === 0) return 0;
      const data = new Uint8Array(await invoke('plugin:fs|read', { rid: this.rid, len: buffer.byteLength }));
      bytesOf(buffer).set(data);
      return data.length === 0 ? null : data.length;
    }
    async write(data) {
      return invoke('plugin:fs|write', bytesOf(data), { headers: { rid: String(this.rid) } });
    }
    async seek(offset, whence) {
      return invoke('plugin:fs|seek', { rid: this.rid, offset, whence });
    }
    async stat() {
      return fileInfo(await invoke('plugin:fs|fstat', { rid: this.rid }));
    }
    async truncate(len) {
      return invoke('plugin:fs|ftruncate', { rid: this.rid, len });
    }
  }

  const fs = Object.freeze({
    SeekMode,
    BaseDirectory: bridge.path ? bridge.path.BaseDirectory : undefined,
    FileHandle,
    readTextFile,
    writeTextFile,
    readFile,
    writeFile,
    readTextFileLines,
    open: async (path, options) =>
      new FileHandle(await invoke('plugin:fs|open', { path: pathText(path), options })),
    create: async (path, options) =>
      new FileHandle(await invoke('plugin:fs|create', { path: pathText(path), options })),
    exists: (path, options) => invoke('plugin:fs|exists', { path: pathText(path), options }),
    mkdir: (path, options) => invoke('plugin:fs|mkdir', { path: pathText(path), options }),
    remove: (path, options) => invoke('plugin:fs|remove', { path: pathText(path), options }),
    rename: (oldPath, newPath, options) =>
      invoke('plugin:fs|rename', { oldPath: pathText(oldPath), newPath: pathText(newPath), options }),
    copyFile: (fromPath, toPath, options) =>
      invoke('plugin:fs|copy_file', { fromPath: pathText(fromPath), toPath: pathText(toPath), options }),
    readDir: (path, options) => invoke('plugin:fs|read_dir', { path: pathText(path), options }),
    stat: async (path, options) => fileInfo(await invoke('plugin:fs|stat', { path: pathText(path), options })),
    lstat: async (path, options) => fileInfo(await invoke('plugin:fs|lstat', { path: pathText(path), options })),
    truncate: (path, len, options) => invoke('plugin:fs|truncate', { path: pathText(path), len, options }),
    size: (path) => invoke('plugin:fs|size', { path: pathText(path) }),
  });

  Object.defineProperty(bridge, 'fs', { value: fs, writable: false, configurable: false, enumerable: true });
})();
