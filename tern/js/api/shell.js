// Opening addresses with the system's handler, and running programs that the host permits.
(function () {
  'use strict';
  const bridge = window.__BRIDGE__;
  const internals = window.__BRIDGE_INTERNALS__;
  if (!bridge || !internals) return;

  const invoke = (cmd, args) => internals.invoke(cmd, args);

  class EventEmitter {
    #listeners = new Map();
    on(name, listener) {
      if (!this.#listeners.has(name)) this.#listeners.set(name, []);
      this.#listeners.get(name).push({ listener, once: false });
      return this;
    }
    once(name, listener) {
      if (!this.#listeners.has(name)) this.#listeners.set(name, []);
      this.#listeners.get(name).push({ listener, once: true });
      return this;
    }
    off(name, listener) {
      const list = this.#listeners.get(name);
      if (list) this.#listeners.set(name, list.filter((entry) => entry.listener !== listener));
      return this;
    }
    emit(name, payload) {
      const list = this.#listeners.get(name) || [];
      this.#listeners.set(name, list.filter((entry) => !entry.once));
      for (const entry of list) entry.listener(payload);
      return list.length > 0;
    }
  }

  class Child {
    constructor(pid) {
      this.pid = pid;
    }
    async write(data) {
      const buffer = typeof data === 'string' ? data : Array.from(data);
      return invoke('plugin:shell|stdin_write', { pid: this.pid, buffer });
    }
    async kill() {
      return invoke('plugin:shell|kill', { cmd: 'killChild', pid: this.pid });
    }
  }

  class Command extends EventEmitter {
    #program;
    #args;
    #options;
    constructor(program, args = [], options = {}) {
      super();
      this.#program = program;
      this.#args = typeof args === 'string' ? [args] : args;
      this.#options = options;
      this.stdout = new EventEmitter();
      this.stderr = new EventEmitter();
    }
    static create(program, args = [], options = {}) {
      return new Command(program, args, options);
    }
    static sidecar(program, args = [], options = {}) {
      return new Command(program, args, { ...options, sidecar: true });
    }
    async spawn() {
      const onEvent = internals.transformCallback((message) => {
        switch (message.event) {
          case 'Stdout':
            this.stdout.emit('data', message.payload);
            break;
          case 'Stderr':
            this.stderr.emit('data', message.payload);
            break;
          case 'Error':
            this.emit('error', message.payload);
            break;
          case 'Terminated':
            internals.unregisterCallback(onEvent);
            this.emit('close', message.payload);
            break;
        }
      });
      const pid = await invoke('plugin:shell|spawn', {
        program: this.#program,
        args: this.#args,
        options: this.#options,
        onEvent,
      });
      return new Child(pid);
    }
    async execute() {
      return invoke('plugin:shell|execute', { program: this.#program, args: this.#args, options: this.#options });
    }
  }

  async function open(path, openWith) {
    return invoke('plugin:shell|open', { path, with: openWith });
  }

  Object.defineProperty(bridge, 'shell', {
    value: Object.freeze({ Command, Child, EventEmitter, open }),
    writable: false,
    configurable: false,
    enumerable: true,
  });
})();
