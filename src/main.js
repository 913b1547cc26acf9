// Keplin's page: the account book itself. The host only answers bridge commands.

const hostBridge = window.__BRIDGE__;
const bridgeReady = Boolean(hostBridge && hostBridge.dialog && hostBridge.fs && hostBridge.path);

// Substituted when the page is built. Changing it makes every stored password unreadable.
const ENCRYPTION_KEY = '@KEPLIN_OBFUSCATION_KEY@';

const ACCOUNTS_KEY = 'accounts';
const PASSWORD_MASK = '••••••••';
const CSV_FILTERS = [{ name: 'CSV', extensions: ['csv'] }];
const CSV_HEADER = ['サービス名', 'ID', 'パスワード', 'メモ'];
const RECORD_GONE_MESSAGE = '対象のデータが見つかりません。再描画します。';
const UNREADABLE_LIST_MESSAGE = '保存されているアカウント一覧を読み込めませんでした。データは変更せず、そのまま残しています。';

let CONFIG_FILE_PATH = '';
let appConfig = { theme: 'dark' };
let deletingIndex = null;
let editingIndex = null;
let visiblePasswords = new Set();
let isDragging = false;

// Mirror writes are chained so that overlapping changes can never interleave inside passwords.json.
let mirrorChain = Promise.resolve();

// ---------------------------------------------------------------------------
// Account store

function readAccounts() {
  const list = JSON.parse(localStorage.getItem(ACCOUNTS_KEY) || '[]');
  if (!Array.isArray(list)) {
    throw new TypeError('the stored account list is not a list');
  }
  return list;
}

function writeAccounts(list) {
  localStorage.setItem(ACCOUNTS_KEY, JSON.stringify(list));
}

// A refused bridge command rejects with the host's text itself; anything else is an Error.
function errorText(error) {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

// Local storage refuses a write once the origin's quota is full. The person is told, with the
// engine's reason, and the caller leaves its dialog and state as they were.
function storeAccounts(list, failurePrefix) {
  try {
    writeAccounts(list);
    return true;
  } catch (e) {
    console.error(e);
    alert(`${failurePrefix}${errorText(e)}`);
    return false;
  }
}

// Another version or a hand edit may have left entries that are not records (null, numbers,
// texts, lists). They keep their places in the stored list but have no card.
function isRecord(entry) {
  return entry !== null && typeof entry === 'object' && !Array.isArray(entry);
}

// Another version or a hand edit may have stored a number or a boolean: it shows and edits as its
// text. A missing field or null is empty, never "undefined"; so is an object or a list, whose text
// would be "[object Object]" or its items run together.
function fieldText(value) {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  return '';
}

// An object or a list: the one kind of stored value that the editor cannot show.
function isUnshowable(value) {
  return value !== null && typeof value === 'object';
}

// Told once per start: an unreadable list would otherwise look like an empty book.
function readAccountsAtStart() {
  try {
    return readAccounts();
  } catch (e) {
    alert(UNREADABLE_LIST_MESSAGE);
    throw e;
  }
}

// Mixing with the key is its own inverse, so one loop both hides and reveals.
function mixWithKey(text) {
  let mixed = '';
  for (let i = 0; i < text.length; i++) {
    const keyUnit = ENCRYPTION_KEY.charCodeAt(i % ENCRYPTION_KEY.length);
    mixed += String.fromCharCode(text.charCodeAt(i) ^ keyUnit);
  }
  return mixed;
}

function encryptPassword(password) {
  // btoa refuses any unit above 0xFF, which is exactly the password limit.
  return btoa(mixWithKey(password));
}

// A number or a boolean stored as the password is taken as its text, which is how a CSV export
// writes it and an import brings it back, so it reads the same either way.
function decryptPassword(encrypted) {
  const stored = fieldText(encrypted);
  let mixed;
  try {
    mixed = atob(stored);
  } catch {
    return stored;
  }
  return mixWithKey(mixed);
}

async function writeMirror(data) {
  const bridge = window.__BRIDGE__;
  try {
    const docDir = await bridge.path.documentDir();
    const filePath = await bridge.path.join(docDir, 'passwords.json');
    await bridge.fs.writeTextFile(filePath, JSON.stringify(data, null, 2));
    showToast('保存しました');
    console.log('Documents saved:', filePath);
  } catch (e) {
    console.error('Save to Documents failed:', e);
  }
}

function saveToDocuments(data) {
  const run = mirrorChain.then(() => writeMirror(data));
  mirrorChain = run;
  return run;
}

function showToast(message) {
  const toast = document.getElementById('toast');
  if (!toast) return;
  toast.textContent = message;
  toast.classList.remove('hidden');
  if (window.toastTimer) clearTimeout(window.toastTimer);
  window.toastTimer = setTimeout(() => toast.classList.add('hidden'), 2000);
}

// ---------------------------------------------------------------------------
// List view

function iconLibrary() {
  return window.lucide && typeof window.lucide.createIcons === 'function' ? window.lucide : null;
}

function drawIcons() {
  const library = iconLibrary();
  if (library) library.createIcons();
}

// Draws only the icons under `root`: a call over the whole document would also turn every card's
// single-element icon into an inline drawing.
function drawIconsIn(root) {
  const library = iconLibrary();
  if (library && root) library.createIcons({ root });
}

function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

// A card's icons are single elements painted with the library's own drawing of the icon, used as a
// mask over the text colour. An inline drawing is a small tree of vector elements, which the engine
// copies, styles and removes some thirty times more slowly than one element; with a thousand cards of
// seven icons each, those trees cost more than the rest of a redraw together. Each kind of icon is
// drawn once per page and becomes one style rule keyed on the icon's `data-lucide` name.
const maskedIconNames = new Set();
let iconMaskRules = null;

function iconMaskUrl(name) {
  const holder = element('div');
  holder.appendChild(element('i')).setAttribute('data-lucide', name);
  drawIconsIn(holder);
  const drawing = holder.firstElementChild;
  if (!drawing || drawing.localName !== 'svg') return null;
  for (const attribute of ['class', 'id', 'data-lucide', 'aria-hidden']) drawing.removeAttribute(attribute);
  return `data:image/svg+xml,${encodeURIComponent(new XMLSerializer().serializeToString(drawing))}`;
}

function registerIconMask(name) {
  if (maskedIconNames.has(name) || !iconLibrary()) return;
  const url = iconMaskUrl(name);
  if (!url) return;
  if (!iconMaskRules) {
    const style = document.createElement('style');
    document.head.appendChild(style);
    iconMaskRules = style.sheet;
  }
  // The layer keeps the rule beneath the utility classes, which size and colour the icon.
  const selector = `i.lucide[data-lucide="${CSS.escape(name)}"]`;
  iconMaskRules.insertRule(`@layer base { ${selector} { -webkit-mask-image: url("${url}"); mask-image: url("${url}"); } }`,
    iconMaskRules.cssRules.length);
  maskedIconNames.add(name);
}

// What the library would draw for `<i data-lucide="name" class="className">`, as one element.
function cardIcon(name, className) {
  registerIconMask(name);
  const node = element('i', `lucide lucide-${name} ${className}`);
  node.setAttribute('data-lucide', name);
  node.setAttribute('aria-hidden', 'true');
  return node;
}

function showCardIcon(node, name) {
  registerIconMask(name);
  node.classList.replace(`lucide-${node.getAttribute('data-lucide')}`, `lucide-${name}`);
  node.setAttribute('data-lucide', name);
}

function actionButton(action, className, child) {
  const button = element('button', className);
  button.type = 'button';
  button.dataset.action = action;
  button.appendChild(child);
  return button;
}

function fieldBlock(caption, box) {
  const block = element('div');
  block.appendChild(element('p', 'text-[10px] uppercase tracking-wider mb-1', caption));
  block.appendChild(box);
  return block;
}

const NO_MEMO_CLASSES = 'italic opacity-20';

// The parts of a card that differ from record to record. The blank card holds none of a record's
// values, so copying it can never carry one record's text into another card.
function blankCard() {
  const card = element('div', 'fade-in block w-full p-2 rounded-2xl transition-all duration-300 shadow-sm list-card');
  const parts = { card };

  const titleRow = element('div', 'card-detail flex w-full items-center justify-between gap-2');
  const left = element('div', 'flex flex-1 min-w-0 items-center gap-1');
  const handle = element('span', 'shrink-0 p-1 cursor-grab active:cursor-grabbing opacity-20 hover:opacity-100');
  handle.dataset.action = 'drag';
  handle.appendChild(cardIcon('grip-vertical', 'w-5 h-5'));
  left.appendChild(handle);
  parts.arrow = cardIcon('chevron-down', 'w-[18px] shrink-0 transition-transform opacity-30');
  left.appendChild(parts.arrow);
  // A name that shows empty still takes a line, so the card can be opened where its name would stand.
  parts.name = element('span', 'flex-1 min-w-0 min-h-lh truncate text-[14px] font-bold cursor-pointer select-none hover:text-[#00998a]');
  parts.name.dataset.action = 'toggle';
  left.appendChild(parts.name);
  const right = element('div', 'flex shrink-0 items-center gap-1');
  right.appendChild(actionButton('edit', 'p-1.5 rounded-lg icon-hover icon-edit', cardIcon('pencil', 'w-4')));
  right.appendChild(actionButton('delete', 'p-1.5 rounded-lg icon-hover icon-delete', cardIcon('trash-2', 'w-4')));
  titleRow.append(left, right);

  parts.wrap = element('div', 'grid transition-all duration-300 ease-in-out');
  parts.wrap.style.gridTemplateRows = '0fr';
  parts.wrap.style.opacity = '0';
  const clip = element('div', 'card-clip w-full overflow-hidden');
  parts.body = element('div', 'card-detail mt-2 pt-4 pb-2 border-t border-[var(--border)] space-y-4');

  const idBox = element('div', 'card-text-box rounded-lg p-2 flex items-center justify-between gap-2');
  parts.userId = element('span', 'mono text-sm truncate');
  idBox.appendChild(parts.userId);
  idBox.appendChild(actionButton('copy-id', 'shrink-0 opacity-50 hover:opacity-100', cardIcon('copy', 'w-3.5 h-3.5')));

  const passBox = element('div', 'card-text-box rounded-lg p-2 flex items-center justify-between gap-2');
  parts.passText = element('span', 'mono text-sm truncate');
  const passButtons = element('div', 'flex shrink-0 items-center gap-2');
  parts.passIcon = cardIcon('eye', 'w-3.5 h-3.5');
  passButtons.appendChild(actionButton('reveal', 'opacity-50 hover:opacity-100', parts.passIcon));
  passButtons.appendChild(actionButton('copy-pass', 'opacity-50 hover:opacity-100', cardIcon('copy', 'w-3.5 h-3.5')));
  passBox.append(parts.passText, passButtons);

  parts.memo = element('div', 'card-text-box rounded-lg p-3 text-xs leading-relaxed select-text whitespace-pre-wrap break-all');

  parts.body.append(fieldBlock('User ID', idBox), fieldBlock('Password', passBox), fieldBlock('Memo', parts.memo));
  clip.appendChild(parts.body);
  parts.wrap.appendChild(clip);
  card.append(titleRow, parts.wrap);
  return parts;
}

function childPath(root, node) {
  const path = [];
  for (let at = node; at !== root; at = at.parentNode) {
    path.unshift(Array.prototype.indexOf.call(at.parentNode.childNodes, at));
  }
  return path;
}

function followPath(root, path) {
  let node = root;
  for (const index of path) node = node.childNodes[index];
  return node;
}

// One blank card per page, with where each variable part sits in it, so that a card is a copy
// of it plus a few texts instead of some thirty elements made one by one.
let cardModel = null;

function cardModelOf() {
  if (!cardModel) {
    const parts = blankCard();
    const paths = {};
    for (const [name, node] of Object.entries(parts)) paths[name] = childPath(parts.card, node);
    cardModel = { card: parts.card, paths };
  }
  return cardModel;
}

function buildCard(record, position) {
  const model = cardModelOf();
  const card = model.card.cloneNode(true);
  const parts = {};
  for (const [name, path] of Object.entries(model.paths)) parts[name] = followPath(card, path);

  parts.name.textContent = fieldText(record.service);
  parts.userId.textContent = fieldText(record.id);
  if (visiblePasswords.has(position)) {
    parts.passText.textContent = decryptPassword(record.pass);
    showCardIcon(parts.passIcon, 'eye-off');
  } else {
    parts.passText.textContent = PASSWORD_MASK;
  }
  const memo = fieldText(record.memo).trim();
  if (memo) {
    parts.memo.textContent = memo;
  } else {
    parts.memo.appendChild(element('span', NO_MEMO_CLASSES, 'No description'));
  }
  numberParts(card, parts, position);
  return card;
}

function copyField(position, read) {
  const record = readAccounts()[position];
  if (!isRecord(record)) {
    console.error(RECORD_GONE_MESSAGE);
    renderList();
    return;
  }
  copyText(read(record));
}

function numberParts(card, parts, position) {
  card.id = `card-${position}`;
  for (const [prefix, part] of [['wrap-', parts.wrap], ['body-', parts.body], ['arrow-', parts.arrow],
    ['pass-text-', parts.passText], ['pass-icon-', parts.passIcon]]) {
    if (part) part.id = `${prefix}${position}`;
  }
}

// Gives a card the position of its record. Drag reordering calls this on the drawn cards, so it
// must find the parts whatever their current number.
function numberCard(card, position) {
  const find = (prefix) => card.querySelector(`[id^="${prefix}"]`);
  numberParts(card, { wrap: find('wrap-'), body: find('body-'), arrow: find('arrow-'), passText: find('pass-text-'),
    passIcon: find('pass-icon-') }, position);
}

// The card list listens once for every card: a control names its action, and acts on the position
// that its card's ID gives, so renumbering a card's IDs renumbers its handlers too.
const CARD_ACTIONS = {
  drag: ['mousedown', (event, position) => startPhysicalDrag(event, position)],
  toggle: ['click', (event, position) => toggleCard(position)],
  edit: ['click', (event, position) => editItem(position)],
  delete: ['click', (event, position) => deleteItem(position)],
  reveal: ['click', (event, position) => togglePass(event, position)],
  'copy-id': ['click', (event, position) => copyField(position, (record) => fieldText(record.id))],
  'copy-pass': ['click', (event, position) => copyField(position, (record) => decryptPassword(record.pass))],
};

function onCardControl(event) {
  const control = event.target instanceof Element ? event.target.closest('[data-action]') : null;
  const card = control ? control.closest('.list-card') : null;
  if (!card || card.parentElement !== event.currentTarget) return;
  const [type, act] = CARD_ACTIONS[control.dataset.action];
  if (type === event.type) act(event, Number(card.id.slice('card-'.length)));
}

// A caller that has just read the stored list passes it, sparing a second read and parse.
function renderList(accounts) {
  const listElement = document.getElementById('list');
  if (!listElement) return;
  accounts ??= readAccounts();
  listElement.replaceChildren();
  // One insertion: the styling library rescans the document once per batch of added nodes.
  const cards = document.createDocumentFragment();
  accounts.forEach((entry, position) => {
    if (isRecord(entry)) cards.appendChild(buildCard(entry, position));
  });
  const empty = document.getElementById('empty');
  // A list of entries that are not records holds no account to show either.
  if (!cards.hasChildNodes()) {
    if (empty) empty.classList.remove('hidden');
    return;
  }
  if (empty) empty.classList.add('hidden');
  listElement.appendChild(cards);
}

function toggleCard(position) {
  const wrap = document.getElementById(`wrap-${position}`);
  const arrow = document.getElementById(`arrow-${position}`);
  if (!wrap || !arrow) return;
  if (wrap.classList.contains('is-open')) {
    wrap.classList.remove('is-open');
    wrap.style.gridTemplateRows = '0fr';
    wrap.style.opacity = '0';
    arrow.style.transform = 'rotate(0deg)';
  } else {
    wrap.classList.add('is-open');
    wrap.style.gridTemplateRows = '1fr';
    wrap.style.opacity = '1';
    arrow.style.transform = 'rotate(180deg)';
  }
}

function togglePass(event, position) {
  if (event) event.stopPropagation();
  const passText = document.getElementById(`pass-text-${position}`);
  const passIcon = document.getElementById(`pass-icon-${position}`);
  if (!passText || !passIcon) return;
  const record = readAccounts()[position];
  if (!isRecord(record)) {
    console.error(RECORD_GONE_MESSAGE);
    renderList();
    return;
  }
  if (visiblePasswords.has(position)) {
    visiblePasswords.delete(position);
    passText.textContent = PASSWORD_MASK;
    showCardIcon(passIcon, 'eye');
  } else {
    visiblePasswords.add(position);
    passText.textContent = decryptPassword(record.pass);
    showCardIcon(passIcon, 'eye-off');
  }
}

function copyText(text) {
  // The outcome of the clipboard write is deliberately not awaited or reported.
  try {
    navigator.clipboard.writeText(text).catch(() => {});
  } catch {
    // no clipboard in this web view: the toast still confirms the click
  }
  showToast('コピーしました');
}

// ---------------------------------------------------------------------------
// Record editor and delete confirmation

function editorForm() {
  return document.querySelector('#modal form');
}

function resetEditor() {
  editorForm().reset();
  document.getElementById('modalTitle').textContent = '新規登録';
}

function openModal() {
  document.getElementById('modal').classList.remove('hidden');
}

function closeModal() {
  document.getElementById('modal').classList.add('hidden');
  if (editingIndex !== null) {
    editingIndex = null;
    resetEditor();
  }
}

function editItem(position) {
  editingIndex = position;
  const record = readAccounts()[position];
  document.getElementById('modalTitle').textContent = '情報を編集';
  document.getElementById('fService').value = fieldText(record.service);
  document.getElementById('fId').value = fieldText(record.id);
  document.getElementById('fPass').value = decryptPassword(record.pass);
  document.getElementById('fMemo').value = fieldText(record.memo);
  openModal();
}

// The record an edit stores: the four keys as text, in their order, like every record the editor
// makes. A field holding an object or a list, which the editor showed empty, keeps that value while
// it stays empty, so saving a record unchanged loses nothing.
function editedRecord(previous, typed, made) {
  if (!isRecord(previous)) return made;
  const keep = (key) => (typed[key] === '' && isUnshowable(previous[key]) ? previous[key] : made[key]);
  return { service: keep('service'), id: keep('id'), pass: keep('pass'), memo: keep('memo') };
}

async function handleSubmit(event) {
  event.preventDefault();
  const service = document.getElementById('fService').value;
  const id = document.getElementById('fId').value;
  const password = document.getElementById('fPass').value;
  const memo = document.getElementById('fMemo').value;
  // Throws for a unit above 0xFF before anything is read or stored; the editor stays as it is.
  const pass = encryptPassword(password);
  const list = readAccounts();
  const record = { service, id, pass, memo };
  if (editingIndex !== null) {
    list[editingIndex] = editedRecord(list[editingIndex], { service, id, pass: password, memo }, record);
  } else {
    list.push(record);
  }
  // A refused write leaves the editor open with what was typed, and the edit under way.
  if (!storeAccounts(list, '保存失敗: ')) return;
  editingIndex = null;
  resetEditor();
  document.getElementById('modal').classList.add('hidden');
  renderList();
  await saveToDocuments(list);
}

function deleteItem(position) {
  deletingIndex = position;
  const record = readAccounts()[position];
  document.getElementById('delName').textContent = fieldText(record.service);
  document.getElementById('delConfirm').classList.remove('hidden');
}

function closeDelete() {
  document.getElementById('delConfirm').classList.add('hidden');
  deletingIndex = null;
}

async function confirmDelete() {
  if (deletingIndex === null) return;
  const removed = deletingIndex;
  const list = readAccounts();
  list.splice(removed, 1);
  // A refused write leaves the confirmation open and every record where it was.
  if (!storeAccounts(list, '削除失敗: ')) return;
  const shifted = new Set();
  for (const position of visiblePasswords) {
    if (position < removed) shifted.add(position);
    else if (position > removed) shifted.add(position - 1);
  }
  visiblePasswords = shifted;
  closeDelete();
  renderList();
  await saveToDocuments(list);
}

function closeAllModals() {
  closeModal();
  closeSettings();
  closeDelete();
}

function closeOnOverlayClick(event) {
  const target = event.target;
  if (target === document.getElementById('modal')) closeModal();
  else if (target === document.getElementById('settingsModal')) closeSettings();
  else if (target === document.getElementById('delConfirm')) closeDelete();
}

function closeOnEscape(event) {
  if (event.key === 'Escape') closeAllModals();
}

// ---------------------------------------------------------------------------
// Drag reordering

function startPhysicalDrag(event, position) {
  event.preventDefault();
  event.stopPropagation();
  isDragging = true;
  const card = document.getElementById(`card-${position}`);
  if (!card) return;
  const listElement = card.parentElement;
  // The place among the cards, which is the record's position only while every entry is a record.
  let fromIndex = Array.prototype.indexOf.call(listElement.children, card);
  card.style.opacity = '0.5';
  card.style.zIndex = '100';

  const onMove = (moveEvent) => {
    if (!isDragging) return;
    const hit = document.elementFromPoint(moveEvent.clientX, moveEvent.clientY);
    const target = hit ? hit.closest('.list-card') : null;
    if (!target || target === card) return;
    const toIndex = Array.prototype.indexOf.call(listElement.children, target);
    if (toIndex < 0) return;
    const oldTop = target.getBoundingClientRect().top;
    if (fromIndex < toIndex) target.after(card);
    else target.before(card);
    const offset = oldTop - target.getBoundingClientRect().top;
    target.style.transition = 'none';
    target.style.transform = `translateY(${offset}px)`;
    // Commit the start position now: were it first resolved together with the frame's change
    // below, there would be nothing to glide from.
    void getComputedStyle(target).transform;
    requestAnimationFrame(() => {
      target.style.transition = 'transform 0.4s cubic-bezier(0.2, 1, 0.2, 1)';
      target.style.transform = 'translateY(0)';
    });
    fromIndex = toIndex;
  };

  const onDrop = async () => {
    isDragging = false;
    window.removeEventListener('mousemove', onMove);
    window.removeEventListener('mouseup', onDrop);
    card.style.opacity = '1';
    card.style.zIndex = '';
    const cards = Array.from(listElement.children);
    const stored = readAccounts();
    const formerPositions = cards.map((each) => Number(each.id.slice('card-'.length)));
    // The cards' records share out the positions that they held between them, in the new order;
    // an entry without a card keeps its own position.
    const places = formerPositions.slice().sort((a, b) => a - b);
    const reordered = stored.slice();
    formerPositions.forEach((former, order) => {
      reordered[places[order]] = stored[former];
    });
    if (!storeAccounts(reordered, '並べ替え失敗: ')) return;
    const revealed = new Set();
    cards.forEach((each, order) => {
      if (visiblePasswords.has(formerPositions[order])) revealed.add(places[order]);
      numberCard(each, places[order]);
    });
    visiblePasswords = revealed;
    await saveToDocuments(reordered);
    console.log('同期完了。すべて正常です。');
  };

  window.addEventListener('mousemove', onMove);
  window.addEventListener('mouseup', onDrop);
}

// ---------------------------------------------------------------------------
// CSV export and import

function csvField(value) {
  const text = value === undefined || value === null ? '' : String(value);
  return `"${text.replaceAll('"', '""')}"`;
}

function accountsToCsv(list) {
  const header = CSV_HEADER.map(csvField).join(',');
  // An entry that is not a record has no fields to write; an empty row would import as an
  // account that never existed.
  const lines = list
    .filter(isRecord)
    .map((record) => [record.service, record.id, record.pass, record.memo].map(csvField).join(','));
  return `${header}\n${lines.join('\n')}`;
}

function parseCsv(text) {
  const rows = [];
  let row = [];
  let field = '';
  let inQuotes = false;
  for (let i = 0; i < text.length; i++) {
    const char = text[i];
    const next = text[i + 1];
    if (inQuotes) {
      if (char === '"' && next === '"') {
        field += '"';
        i++;
      } else if (char === '"') {
        inQuotes = false;
      } else {
        field += char;
      }
    } else if (char === '"') {
      inQuotes = true;
    } else if (char === ',') {
      row.push(field);
      field = '';
    } else if (char === '\n' || (char === '\r' && next === '\n')) {
      row.push(field);
      rows.push(row);
      row = [];
      field = '';
      if (char === '\r') i++;
    } else {
      field += char;
    }
  }
  if (row.length > 0 || field !== '') {
    row.push(field);
    rows.push(row);
  }
  return rows;
}

function csvToAccounts(text) {
  return parseCsv(text)
    .slice(1)
    .filter((fields) => fields.length >= 3)
    .map((fields) => ({ service: fields[0], id: fields[1], pass: fields[2], memo: fields[3] ?? '' }));
}

async function exportData() {
  const bridge = window.__BRIDGE__;
  try {
    const csv = accountsToCsv(readAccounts());
    const filePath = await bridge.dialog.save({ filters: CSV_FILTERS, defaultPath: 'accounts.csv' });
    if (filePath === null || filePath === undefined) return;
    await bridge.fs.writeTextFile(filePath, csv);
    closeSettings();
    alert('エクスポートが完了しました');
  } catch (e) {
    console.error(e);
    alert(`エクスポート失敗: ${errorText(e)}`);
  }
}

async function importData() {
  const bridge = window.__BRIDGE__;
  try {
    const filePath = await bridge.dialog.open({ multiple: false, filters: CSV_FILTERS });
    if (filePath === null || filePath === undefined) return;
    const text = await bridge.fs.readTextFile(filePath);
    const imported = csvToAccounts(text);
    const list = readAccounts().concat(imported);
    writeAccounts(list);
    await saveToDocuments(list);
    renderList();
    closeSettings();
    alert('インポートが完了しました');
  } catch (e) {
    console.error(e);
    alert(`インポート失敗: ${errorText(e)}`);
  }
}

// ---------------------------------------------------------------------------
// Settings and theme

function applyTheme(theme) {
  document.documentElement.setAttribute('data-theme', theme);
  const toggle = document.getElementById('themeToggle');
  const circle = document.getElementById('toggleCircle');
  if (!toggle || !circle) return;
  const dark = theme === 'dark';
  circle.style.transform = dark ? 'translateX(24px)' : 'translateX(0px)';
  toggle.style.backgroundColor = dark ? '#00998a' : '#4b5563';
}

async function saveConfig() {
  if (!CONFIG_FILE_PATH) return;
  try {
    await window.__BRIDGE__.fs.writeTextFile(CONFIG_FILE_PATH, JSON.stringify(appConfig, null, 2));
  } catch (e) {
    console.error('Config Save Error:', e);
  }
}

async function initConfig() {
  const bridge = window.__BRIDGE__;
  try {
    const dataDir = await bridge.path.appDataDir();
    CONFIG_FILE_PATH = await bridge.path.join(dataDir, 'config.json');
    if (!(await bridge.fs.exists(dataDir))) {
      await bridge.fs.mkdir(dataDir);
    }
    if (await bridge.fs.exists(CONFIG_FILE_PATH)) {
      const loaded = JSON.parse(await bridge.fs.readTextFile(CONFIG_FILE_PATH));
      // Anything but an object would leave the switch without a `theme` to flip.
      if (loaded === null || typeof loaded !== 'object' || Array.isArray(loaded)) {
        throw new TypeError('config.json does not hold a settings object');
      }
      appConfig = loaded;
    } else {
      await saveConfig();
    }
    applyTheme(appConfig.theme);
  } catch (e) {
    console.error('Config Init Error:', e);
    applyTheme('dark');
  }
}

async function toggleTheme() {
  appConfig.theme = appConfig.theme === 'dark' ? 'light' : 'dark';
  applyTheme(appConfig.theme);
  await saveConfig();
}

function openSettings() {
  const settings = document.getElementById('settingsModal');
  settings.classList.remove('hidden');
  drawIconsIn(settings);
}

function closeSettings() {
  document.getElementById('settingsModal').classList.add('hidden');
}

// ---------------------------------------------------------------------------
// Information window and donation link

const SECTION_HEADING_CLASSES = 'font-bold border-b border-white/10 pb-1 mb-2';

function articleBlock(sections) {
  const container = element('div', 'space-y-6 text-[13px]');
  for (const [heading, paragraph] of sections) {
    const section = element('div');
    section.append(element('h4', SECTION_HEADING_CLASSES, heading), element('p', '', paragraph));
    container.appendChild(section);
  }
  return container;
}

function termsPage() {
  return articleBlock([
    ['第1条（免責事項）', '本アプリの使用により発生したデータの損失、損害等について、開発者（Varnholt）は一切の責任を負いません。バックアップはユーザー自身で行ってください。'],
    ['第2条（データの管理）', '入力されたデータはローカル環境に暗号化して保存されますが、その完全性や永続性を保証するものではありません。ユーザーはエクスポート機能を用い、自己の責任で定期的なバックアップを行う義務を負います。'],
    ['第3条（禁止事項）', '本アプリの逆コンパイル、不正な改造を禁じます。'],
  ]);
}

function privacyPage() {
  return articleBlock([
    ['1. 情報の収集と利用', '入力されたパスワード等の情報は、暗号化され端末内にのみ保存されます。外部への送信は一切行いません。'],
    ['2. オフライン動作', '本アプリは許可なくネットワーク通信を行うことはありません。'],
    ['3. 外部サイトへのリンクについて', '本アプリに含まれる外部サイトへのリンク（寄付サイト等）を利用する場合、遷移先のサイトにおける個人情報の取り扱いについては、当該サイトのポリシーが適用されます。開発者は遷移先サイトでのトラブルについて責任を負いかねます。'],
  ]);
}

function licensePage() {
  const container = element('div', 'space-y-5 text-[13px]');
  const about = element('div', 'text-center py-4');
  about.append(element('p', 'text-xl font-bold tracking-tight', 'Keplin'), element('p', 'opacity-50', 'Version 1.0.1 (Stable)'));
  const licences = element('div', 'pt-4 border-t border-white/10');
  licences.append(
    element('p', 'font-semibold mb-2', 'Third-Party Licenses'),
    element('p', 'opacity-80 text-[12px]',
      'This software uses open-source components: WebKitGTK (LGPL-2.1), Tailwind CSS (MIT), and Lucide Icons (ISC).'),
  );
  container.append(about, licences);
  return container;
}

function showAppInfo(mode) {
  const infoModal = document.getElementById('infoModal');
  const infoTitle = document.getElementById('infoTitle');
  const infoBody = document.getElementById('infoBody');
  if (!infoModal || !infoTitle || !infoBody) return;
  if (mode === 'terms') {
    infoTitle.textContent = '利用規約';
    infoBody.replaceChildren(termsPage());
  } else if (mode === 'privacy') {
    infoTitle.textContent = 'プライバシーポリシー';
    infoBody.replaceChildren(privacyPage());
  } else {
    infoTitle.textContent = 'アプリ情報・ライセンス';
    infoBody.replaceChildren(licensePage());
  }
  infoModal.classList.remove('hidden');
  infoBody.scrollTop = 0;
}

function closeInfo() {
  document.getElementById('infoModal').classList.add('hidden');
}

async function openUrl(url) {
  try {
    const bridge = window.__BRIDGE__;
    if (!bridge || !bridge.shell) throw new Error('the host offers no shell group');
    await bridge.shell.open(url);
  } catch (e) {
    console.error('ブラウザ起動エラー:', e);
    window.open(url, '_blank');
  }
}

// ---------------------------------------------------------------------------
// Start. Without the host bridge the page stays as its markup shows it.

if (bridgeReady) {
  Object.assign(window, {
    openModal,
    closeModal,
    handleSubmit,
    editItem,
    deleteItem,
    closeDelete,
    togglePass,
    copyText,
    toggleCard,
    startPhysicalDrag,
    openSettings,
    closeSettings,
    importData,
    exportData,
    toggleTheme,
    openUrl,
    showAppInfo,
    closeInfo,
  });

  document.addEventListener('DOMContentLoaded', () => {
    drawIcons();
    renderList(readAccountsAtStart());
  });

  document.addEventListener('DOMContentLoaded', () => {
    initConfig();
    renderList();
  });

  const cardList = document.getElementById('list');
  if (cardList) {
    cardList.addEventListener('click', onCardControl);
    cardList.addEventListener('mousedown', onCardControl);
  }
  document.getElementById('btnConfirmDelete').addEventListener('click', confirmDelete);
  window.addEventListener('click', closeOnOverlayClick);
  window.addEventListener('keydown', closeOnEscape);
}


// For the benchmarks, which time these pieces alone inside the running page.
export { accountsToCsv, csvToAccounts, encryptPassword };
