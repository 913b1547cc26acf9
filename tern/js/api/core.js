// The global bridge object with the shell's core modules. Every command function forwards to the
// bridge internals with its command key; the host decides what each may do.
(function () {
  'use strict';
  const internals = window.__BRIDGE_INTERNALS__;
  if (!internals) return;

  function invoke(cmd, args = {}, options = {}) {
    return internals.invoke(cmd, args, options);
  }

  // ---- core ----------------------------------------------------------------------------------

  // A host-side object that the page holds by id; closing it frees the host side.
  class Resource {
    #rid;
    constructor(rid) {
      this.#rid = rid;
    }
    get rid() {
      return this.#rid;
    }
    async close() {
      return invoke('plugin:resources|close', { rid: this.rid });
    }
  }

  const core = Object.freeze({
    invoke,
    transformCallback: internals.transformCallback,
    isBridge: () => true,
    Resource,
  });

  // ---- dpi -----------------------------------------------------------------------------------

  class LogicalSize {
    constructor(width, height) {
      this.type = 'Logical';
      this.width = width;
      this.height = height;
    }
    toPhysical(scaleFactor) {
      return new PhysicalSize(this.width * scaleFactor, this.height * scaleFactor);
    }
    toJSON() {
      return { Logical: { width: this.width, height: this.height } };
    }
  }

  class PhysicalSize {
    constructor(width, height) {
      this.type = 'Physical';
      this.width = width;
      this.height = height;
    }
    toLogical(scaleFactor) {
      return new LogicalSize(this.width / scaleFactor, this.height / scaleFactor);
    }
    toJSON() {
      return { Physical: { width: this.width, height: this.height } };
    }
  }

  class LogicalPosition {
    constructor(x, y) {
      this.type = 'Logical';
      this.x = x;
      this.y = y;
    }
    toPhysical(scaleFactor) {
      return new PhysicalPosition(this.x * scaleFactor, this.y * scaleFactor);
    }
    toJSON() {
      return { Logical: { x: this.x, y: this.y } };
    }
  }

  class PhysicalPosition {
    constructor(x, y) {
      this.type = 'Physical';
      this.x = x;
      this.y = y;
    }
    toLogical(scaleFactor) {
      return new LogicalPosition(this.x / scaleFactor, this.y / scaleFactor);
    }
    toJSON() {
      return { Physical: { x: this.x, y: this.y } };
    }
  }

  const dpi = Object.freeze({ LogicalSize, PhysicalSize, LogicalPosition, PhysicalPosition });

  // ---- event ---------------------------------------------------------------------------------

  const EventName = Object.freeze({
    WINDOW_RESIZED: 'tern://resize',
    WINDOW_MOVED: 'tern://move',
    WINDOW_CLOSE_REQUESTED: 'tern://close-requested',
    WINDOW_DESTROYED: 'tern://destroyed',
    WINDOW_FOCUS: 'tern://focus',
    WINDOW_BLUR: 'tern://blur',
    WINDOW_SCALE_FACTOR_CHANGED: 'tern://scale-change',
    WINDOW_THEME_CHANGED: 'tern://theme-changed',
    WINDOW_CREATED: 'tern://window-created',
    WEBVIEW_CREATED: 'tern://webview-created',
    DRAG_ENTER: 'tern://drag-enter',
    DRAG_OVER: 'tern://drag-over',
    DRAG_DROP: 'tern://drag-drop',
    DRAG_LEAVE: 'tern://drag-leave',
  });

  function eventTarget(target) {
    if (target === undefined) return { kind: 'Any' };
    return typeof target === 'string' ? { kind: 'AnyLabel', label: target } : target;
  }

  async function unlisten(event, eventId) {
    return invoke('plugin:event|unlisten', { event, eventId });
  }

  async function listen(event, handler, options = {}) {
    const callbackId = internals.transformCallback(handler);
    const eventId = await invoke('plugin:event|listen', {
      event,
      target: eventTarget(options.target),
      handler: callbackId,
    });
    return async () => {
      internals.unregisterCallback(callbackId);
      await unlisten(event, eventId);
    };
  }

  async function once(event, handler, options = {}) {
    let stop = null;
    let fired = false;
    stop = await listen(
      event,
      (payload) => {
        if (fired) return;
        fired = true;
        if (stop) stop();
        handler(payload);
      },
      options,
    );
    return stop;
  }

  async function emit(event, payload) {
    return invoke('plugin:event|emit', { event, payload });
  }

  async function emitTo(target, event, payload) {
    return invoke('plugin:event|emit_to', { target: eventTarget(target), event, payload });
  }

  const event = Object.freeze({ TernEvent: EventName, listen, once, emit, emitTo });

  // ---- image ---------------------------------------------------------------------------------

  function bytesOf(data) {
    if (data instanceof ArrayBuffer) return Array.from(new Uint8Array(data));
    if (ArrayBuffer.isView(data)) return Array.from(new Uint8Array(data.buffer, data.byteOffset, data.byteLength));
    return Array.from(data);
  }

  class Image extends Resource {
    static async new(rgba, width, height) {
      return new Image(await invoke('plugin:image|new', { rgba: bytesOf(rgba), width, height }));
    }
    static async fromBytes(bytes) {
      return new Image(await invoke('plugin:image|from_bytes', { bytes: bytesOf(bytes) }));
    }
    static async fromPath(path) {
      return new Image(await invoke('plugin:image|from_path', { path }));
    }
    async rgba() {
      return new Uint8Array(await invoke('plugin:image|rgba', { rid: this.rid }));
    }
    async size() {
      return invoke('plugin:image|size', { rid: this.rid });
    }
  }

  // Image arguments travel as a resource id, a path or the bytes themselves.
  function imageArg(image) {
    if (image === null || image === undefined) return null;
    if (image instanceof Image) return image.rid;
    if (typeof image === 'string') return image;
    return bytesOf(image);
  }

  const image = Object.freeze({ Image, transformImage: imageArg });

  // ---- app -----------------------------------------------------------------------------------

  const app = Object.freeze({
    getName: () => invoke('plugin:app|name'),
    getVersion: () => invoke('plugin:app|version'),
    getIdentifier: () => invoke('plugin:app|identifier'),
    getBundleType: () => invoke('plugin:app|bundle_type'),
    getTernVersion: () => invoke('plugin:app|tern_version'),
    show: () => invoke('plugin:app|app_show'),
    hide: () => invoke('plugin:app|app_hide'),
    setTheme: (theme) => invoke('plugin:app|set_app_theme', { theme }),
    setDockVisibility: (visible) => invoke('plugin:app|set_dock_visibility', { visible }),
    fetchDataStoreIdentifiers: () => invoke('plugin:app|fetch_data_store_identifiers'),
    removeDataStore: (uuid) => invoke('plugin:app|remove_data_store', { uuid }),
    defaultWindowIcon: async () => {
      const rid = await invoke('plugin:app|default_window_icon');
      return rid === null ? null : new Image(rid);
    },
  });

  // ---- menu ----------------------------------------------------------------------------------

  class MenuItemBase extends Resource {
    #id;
    #kind;
    constructor(rid, id, kind) {
      super(rid);
      this.#id = id;
      this.#kind = kind;
    }
    get id() {
      return this.#id;
    }
    get kind() {
      return this.#kind;
    }
    static async create(Kind, kind, options = {}) {
      const args = { ...options };
      if (typeof options.action === 'function') args.handler = internals.transformCallback(options.action);
      delete args.action;
      if ('icon' in args) args.icon = imageArg(args.icon);
      const [rid, id] = await invoke('plugin:menu|new', { kind, options: args });
      return new Kind(rid, id, kind);
    }
    async text() {
      return invoke('plugin:menu|text', { rid: this.rid, kind: this.kind });
    }
    async setText(text) {
      return invoke('plugin:menu|set_text', { rid: this.rid, kind: this.kind, text });
    }
    async isEnabled() {
      return invoke('plugin:menu|is_enabled', { rid: this.rid, kind: this.kind });
    }
    async setEnabled(enabled) {
      return invoke('plugin:menu|set_enabled', { rid: this.rid, kind: this.kind, enabled });
    }
    async setAccelerator(accelerator) {
      return invoke('plugin:menu|set_accelerator', { rid: this.rid, kind: this.kind, accelerator });
    }
  }

  function itemRefs(items) {
    return (Array.isArray(items) ? items : [items]).map((item) => [item.rid, item.kind]);
  }

  class MenuItem extends MenuItemBase {
    static new(options) {
      return MenuItemBase.create(MenuItem, 'MenuItem', options);
    }
  }

  class CheckMenuItem extends MenuItemBase {
    static new(options) {
      return MenuItemBase.create(CheckMenuItem, 'Check', options);
    }
    async isChecked() {
      return invoke('plugin:menu|is_checked', { rid: this.rid, kind: this.kind });
    }
    async setChecked(checked) {
      return invoke('plugin:menu|set_checked', { rid: this.rid, kind: this.kind, checked });
    }
  }

  class PredefinedMenuItem extends MenuItemBase {
    static new(options) {
      return MenuItemBase.create(PredefinedMenuItem, 'Predefined', options);
    }
  }

  class Submenu extends MenuItemBase {
    static new(options) {
      return MenuItemBase.create(Submenu, 'Submenu', options);
    }
    async append(items) {
      return invoke('plugin:menu|append', { rid: this.rid, kind: this.kind, items: itemRefs(items) });
    }
    async prepend(items) {
      return invoke('plugin:menu|prepend', { rid: this.rid, kind: this.kind, items: itemRefs(items) });
    }
    async insert(items, position) {
      return invoke('plugin:menu|insert', { rid: this.rid, kind: this.kind, items: itemRefs(items), position });
    }
    async remove(item) {
      return invoke('plugin:menu|remove', { rid: this.rid, kind: this.kind, item: [item.rid, item.kind] });
    }
    async removeAt(position) {
      return invoke('plugin:menu|remove_at', { rid: this.rid, kind: this.kind, position });
    }
    async items() {
      return invoke('plugin:menu|items', { rid: this.rid, kind: this.kind });
    }
    async get(id) {
      return invoke('plugin:menu|get', { rid: this.rid, kind: this.kind, id });
    }
    async popup(at, window) {
      return invoke('plugin:menu|popup', { rid: this.rid, kind: this.kind, window: window ? window.label : null, at });
    }
  }

  class Menu extends Submenu {
    static new(options) {
      return MenuItemBase.create(Menu, 'Menu', options);
    }
    static async default() {
      const [rid, id] = await invoke('plugin:menu|create_default');
      return new Menu(rid, id, 'Menu');
    }
    async setAsAppMenu() {
      return invoke('plugin:menu|set_as_app_menu', { rid: this.rid });
    }
    async setAsWindowMenu(window) {
      return invoke('plugin:menu|set_as_window_menu', { rid: this.rid, window: window ? window.label : null });
    }
  }

  const menu = Object.freeze({ Menu, Submenu, MenuItem, CheckMenuItem, PredefinedMenuItem });

  // ---- mocks ---------------------------------------------------------------------------------

  // For the page's own tests: answers every command with the handler instead of the host.
  const mocks = Object.freeze({
    mockIPC: (handler) => internals.setMockHandler(handler),
    clearMocks: () => internals.setMockHandler(null),
  });

  // ---- path ----------------------------------------------------------------------------------

  const BaseDirectory = Object.freeze({
    Audio: 1,
    Cache: 2,
    Config: 3,
    Data: 4,
    LocalData: 5,
    Document: 6,
    Download: 7,
    Picture: 8,
    Public: 9,
    Video: 10,
    Resource: 11,
    Temp: 12,
    AppConfig: 13,
    AppData: 14,
    AppLocalData: 15,
    AppCache: 16,
    AppLog: 17,
    Desktop: 18,
    Executable: 19,
    Font: 20,
    Home: 21,
    Runtime: 22,
    Template: 23,
  });

  function resolveDirectory(directory) {
    return () => invoke('plugin:path|resolve_directory', { directory });
  }

  const path = Object.freeze({
    BaseDirectory,
    audioDir: resolveDirectory(BaseDirectory.Audio),
    cacheDir: resolveDirectory(BaseDirectory.Cache),
    configDir: resolveDirectory(BaseDirectory.Config),
    dataDir: resolveDirectory(BaseDirectory.Data),
    localDataDir: resolveDirectory(BaseDirectory.LocalData),
    documentDir: resolveDirectory(BaseDirectory.Document),
    downloadDir: resolveDirectory(BaseDirectory.Download),
    pictureDir: resolveDirectory(BaseDirectory.Picture),
    publicDir: resolveDirectory(BaseDirectory.Public),
    videoDir: resolveDirectory(BaseDirectory.Video),
    resourceDir: resolveDirectory(BaseDirectory.Resource),
    tempDir: resolveDirectory(BaseDirectory.Temp),
    appConfigDir: resolveDirectory(BaseDirectory.AppConfig),
    appDataDir: resolveDirectory(BaseDirectory.AppData),
    appLocalDataDir: resolveDirectory(BaseDirectory.AppLocalData),
    appCacheDir: resolveDirectory(BaseDirectory.AppCache),
    appLogDir: resolveDirectory(BaseDirectory.AppLog),
    desktopDir: resolveDirectory(BaseDirectory.Desktop),
    executableDir: resolveDirectory(BaseDirectory.Executable),
    fontDir: resolveDirectory(BaseDirectory.Font),
    homeDir: resolveDirectory(BaseDirectory.Home),
    runtimeDir: resolveDirectory(BaseDirectory.Runtime),
    templateDir: resolveDirectory(BaseDirectory.Template),
    resolveResource: (resourcePath) =>
      invoke('plugin:path|resolve_directory', { directory: BaseDirectory.Resource, path: resourcePath }),
    sep: () => internals.path.sep,
    delimiter: () => internals.path.delimiter,
    join: (...paths) => invoke('plugin:path|join', { paths }),
    resolve: (...paths) => invoke('plugin:path|resolve', { paths }),
    normalize: (p) => invoke('plugin:path|normalize', { path: p }),
    dirname: (p) => invoke('plugin:path|dirname', { path: p }),
    extname: (p) => invoke('plugin:path|extname', { path: p }),
    basename: (p, ext) => invoke('plugin:path|basename', { path: p, ext }),
    isAbsolute: (p) => invoke('plugin:path|is_absolute', { path: p }),
  });

  // ---- tray ----------------------------------------------------------------------------------

  class TrayIcon extends Resource {
    #id;
    constructor(rid, id) {
      super(rid);
      this.#id = id;
    }
    get id() {
      return this.#id;
    }
    static async new(options = {}) {
      const args = { ...options };
      if (typeof options.action === 'function') args.handler = internals.transformCallback(options.action);
      delete args.action;
      if ('icon' in args) args.icon = imageArg(args.icon);
      if (args.menu) args.menu = [args.menu.rid, args.menu.kind];
      const [rid, id] = await invoke('plugin:tray|new', { options: args });
      return new TrayIcon(rid, id);
    }
    static async getById(id) {
      const rid = await invoke('plugin:tray|get_by_id', { id });
      return rid === null ? null : new TrayIcon(rid, id);
    }
    static async removeById(id) {
      return invoke('plugin:tray|remove_by_id', { id });
    }
    async setIcon(icon) {
      return invoke('plugin:tray|set_icon', { rid: this.rid, icon: imageArg(icon) });
    }
    async setMenu(menu) {
      return invoke('plugin:tray|set_menu', { rid: this.rid, menu: menu ? [menu.rid, menu.kind] : null });
    }
    async setTooltip(tooltip) {
      return invoke('plugin:tray|set_tooltip', { rid: this.rid, tooltip });
    }
    async setTitle(title) {
      return invoke('plugin:tray|set_title', { rid: this.rid, title });
    }
    async setVisible(visible) {
      return invoke('plugin:tray|set_visible', { rid: this.rid, visible });
    }
    async setTempDirPath(path) {
      return invoke('plugin:tray|set_temp_dir_path', { rid: this.rid, path });
    }
    async setIconAsTemplate(asTemplate) {
      return invoke('plugin:tray|set_icon_as_template', { rid: this.rid, asTemplate });
    }
    async setShowMenuOnLeftClick(onLeft) {
      return invoke('plugin:tray|set_show_menu_on_left_click', { rid: this.rid, onLeft });
    }
  }

  const tray = Object.freeze({ TrayIcon });

  // ---- window --------------------------------------------------------------------------------

  function camelToSnake(name) {
    return name.replace(/[A-Z]/g, (c) => '_' + c.toLowerCase());
  }

  // Commands that take only the window's label.
  const windowQueries = [
    'scaleFactor', 'innerPosition', 'outerPosition', 'innerSize', 'outerSize', 'isFullscreen', 'isMinimized',
    'isMaximized', 'isFocused', 'isDecorated', 'isResizable', 'isMaximizable', 'isMinimizable', 'isClosable',
    'isVisible', 'isEnabled', 'isAlwaysOnTop', 'title', 'theme', 'currentMonitor', 'primaryMonitor',
    'availableMonitors', 'cursorPosition', 'center', 'close', 'destroy', 'hide', 'show', 'maximize', 'minimize',
    'unmaximize', 'unminimize', 'toggleMaximize', 'startDragging', 'internalToggleMaximize',
  ];
  // Commands that take the label and one value.
  const windowSetters = [
    'setTitle', 'setResizable', 'setMaximizable', 'setMinimizable', 'setClosable', 'setEnabled', 'setDecorations',
    'setShadow', 'setAlwaysOnTop', 'setAlwaysOnBottom', 'setContentProtected', 'setSize', 'setMinSize',
    'setMaxSize', 'setPosition', 'setFullscreen', 'setFocus', 'setFocusable', 'setIcon', 'setSkipTaskbar',
    'setCursorGrab', 'setCursorVisible', 'setCursorIcon', 'setCursorPosition', 'setIgnoreCursorEvents',
    'setProgressBar', 'setVisibleOnAllWorkspaces', 'setTitleBarStyle', 'setTheme', 'setBackgroundColor',
    'setBadgeCount', 'setOverlayIcon', 'setEffects', 'setSizeConstraints', 'setSimpleFullscreen',
  ];

  class Window {
    constructor(label) {
      this.label = label;
    }
    static getCurrent() {
      return new Window(internals.metadata.currentWindow.label);
    }
    static async getAll() {
      const labels = await invoke('plugin:window|get_all_windows');
      return labels.map((label) => new Window(label));
    }
    static async getByLabel(label) {
      const labels = await invoke('plugin:window|get_all_windows');
      return labels.includes(label) ? new Window(label) : null;
    }
    async requestUserAttention(requestType) {
      return invoke('plugin:window|request_user_attention', { label: this.label, value: requestType });
    }
    async startResizeDragging(direction) {
      return invoke('plugin:window|start_resize_dragging', { label: this.label, value: direction });
    }
    async monitorFromPoint(x, y) {
      return invoke('plugin:window|monitor_from_point', { label: this.label, x, y });
    }
    async listen(name, handler) {
      return listen(name, handler, { target: { kind: 'Window', label: this.label } });
    }
    async once(name, handler) {
      return once(name, handler, { target: { kind: 'Window', label: this.label } });
    }
    async emit(name, payload) {
      return emit(name, payload);
    }
  }

  for (const name of windowQueries) {
    Window.prototype[name] = function () {
      return invoke('plugin:window|' + camelToSnake(name), { label: this.label });
    };
  }
  for (const name of windowSetters) {
    Window.prototype[name] = function (value) {
      if (name === 'setIcon') value = imageArg(value);
      return invoke('plugin:window|' + camelToSnake(name), { label: this.label, value });
    };
  }

  const windowModule = Object.freeze({
    Window,
    getCurrentWindow: () => Window.getCurrent(),
    getAllWindows: () => Window.getAll(),
    LogicalSize,
    PhysicalSize,
    LogicalPosition,
    PhysicalPosition,
  });

  // ---- webview -------------------------------------------------------------------------------

  const webviewCommands = {
    position: 'webview_position',
    size: 'webview_size',
    close: 'webview_close',
    hide: 'webview_hide',
    show: 'webview_show',
    clearAllBrowsingData: 'clear_all_browsing_data',
    print: 'print',
  };
  const webviewSetters = {
    setSize: 'set_webview_size',
    setPosition: 'set_webview_position',
    setFocus: 'set_webview_focus',
    setZoom: 'set_webview_zoom',
    setBackgroundColor: 'set_webview_background_color',
    setAutoResize: 'set_webview_auto_resize',
  };

  function addWebviewMethods(prototype) {
    for (const [name, command] of Object.entries(webviewCommands)) {
      if (name in prototype) continue;
      prototype[name] = function () {
        return invoke('plugin:webview|' + command, { label: this.label });
      };
    }
    for (const [name, command] of Object.entries(webviewSetters)) {
      if (name in prototype) continue;
      prototype[name] = function (value) {
        return invoke('plugin:webview|' + command, { label: this.label, value });
      };
    }
    prototype.reparent = function (window) {
      return invoke('plugin:webview|reparent', { label: this.label, window: window.label ?? window });
    };
  }

  class Webview {
    constructor(window, label, options = {}) {
      this.window = window;
      this.label = label;
      if (!options.skip) {
        invoke('plugin:webview|create_webview', {
          windowLabel: window.label,
          options: { ...options, label },
        });
      }
    }
    static getCurrent() {
      const current = internals.metadata.currentWebview;
      return new Webview(new Window(current.windowLabel), current.label, { skip: true });
    }
    static async getAll() {
      const list = await invoke('plugin:webview|get_all_webviews');
      return list.map((w) => new Webview(new Window(w.windowLabel), w.label, { skip: true }));
    }
  }
  addWebviewMethods(Webview.prototype);

  const webview = Object.freeze({
    Webview,
    getCurrentWebview: () => Webview.getCurrent(),
    getAllWebviews: () => Webview.getAll(),
  });

  // A window and its one web view under a single label.
  class WebviewWindow extends Window {
    constructor(label, options = {}) {
      super(label);
      if (!options.skip) invoke('plugin:webview|create_webview_window', { options: { ...options, label } });
    }
    static getCurrent() {
      return new WebviewWindow(internals.metadata.currentWebview.label, { skip: true });
    }
    static async getAll() {
      const list = await invoke('plugin:webview|get_all_webviews');
      return list
        .filter((w) => w.windowLabel === w.label)
        .map((w) => new WebviewWindow(w.label, { skip: true }));
    }
  }
  // The window's own commands keep their names; the web view's fill the rest.
  addWebviewMethods(WebviewWindow.prototype);

  const webviewWindow = Object.freeze({
    WebviewWindow,
    getCurrentWebviewWindow: () => WebviewWindow.getCurrent(),
    getAllWebviewWindows: () => WebviewWindow.getAll(),
  });

  window.__BRIDGE__ = {
    app,
    core,
    dpi,
    event,
    image,
    menu,
    mocks,
    path,
    tray,
    webview,
    webviewWindow,
    window: windowModule,
  };
})();
