// Reads what a person sees of a message box from the screen: where its text stands, and what mark,
// if any, stands beside it.
import { sh } from './harness.mjs';

/** A picture as ImageMagick writes it in binary netpbm form, with a reader of one pixel. */
function picture(buffer) {
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(buffer.subarray(0, 64).toString('latin1'));
  if (!header) throw new Error('not a picture of 8-bit RGB pixels');
  const width = Number(header[1]);
  const height = Number(header[2]);
  const data = buffer.subarray(header[0].length);
  return { width, height, at: (x, y) => data.subarray(3 * (y * width + x), 3 * (y * width + x) + 3) };
}

async function pictureOf(args, options) {
  return picture(await sh('convert', [...args, '-depth', '8', 'ppm:-'], { ...options, encoding: 'buffer', maxBuffer: 1 << 26 }));
}

/** The colour that most pixels have. */
function background({ width, height, at }) {
  const counts = new Map();
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const key = at(x, y).join(',');
      counts.set(key, (counts.get(key) ?? 0) + 1);
    }
  }
  return [...counts].sort((a, b) => b[1] - a[1])[0][0].split(',').map(Number);
}

/** Whether a pixel stands out from the background, as text, a line or a mark does. */
function inked(pixel, ground) {
  return Math.max(...[0, 1, 2].map((c) => Math.abs(pixel[c] - ground[c]))) > 40;
}

/** The box around the inked pixels of `columns` × `rows`, or undefined when there are none. */
function inkBox(shot, ground, columns, rows) {
  let box;
  for (let y = rows[0]; y < rows[1]; y++) {
    for (let x = columns[0]; x < columns[1]; x++) {
      if (!inked(shot.at(x, y), ground)) continue;
      box ??= { left: x, right: x, top: y, bottom: y };
      box.left = Math.min(box.left, x);
      box.right = Math.max(box.right, x);
      box.top = Math.min(box.top, y);
      box.bottom = Math.max(box.bottom, y);
    }
  }
  return box && { ...box, width: box.right - box.left + 1, height: box.bottom - box.top + 1 };
}

// Glyphs of one line lie closer together than this; a mark keeps a wider margin from the text.
const GLYPH_GAP = 8;

/**
 * The parts of a message box above its button row, from left to right: runs of inked columns
 * that lie closer than a gap between glyphs make one part. The button row begins with the first
 * line drawn across most of the window (the button's border). Each part has its box and its
 * pixels; none at all when the window shows nothing yet.
 */
export async function messageBoxParts(windowId, options = {}) {
  const shot = await pictureOf(['x:' + windowId], options);
  const ground = background(shot);
  const spans = (y) => {
    let count = 0;
    for (let x = 0; x < shot.width; x++) if (inked(shot.at(x, y), ground)) count++;
    return count > 0.9 * shot.width;
  };
  let buttons = 0;
  while (buttons < shot.height && !spans(buttons)) buttons++;
  const parts = [];
  let gap = Infinity;
  for (let x = 0; x < shot.width; x++) {
    let ink = false;
    for (let y = 0; y < buttons && !ink; y++) ink = inked(shot.at(x, y), ground);
    if (!ink) {
      gap++;
      continue;
    }
    if (gap >= GLYPH_GAP) parts.push({ from: x });
    parts.at(-1).to = x + 1;
    gap = 0;
  }
  return {
    buttonRow: buttons < shot.height,
    parts: parts.map(({ from, to }) => {
      const box = inkBox(shot, ground, [from, to], [0, buttons]);
      const pixels = [];
      for (let y = box.top; y <= box.bottom; y++) for (let x = box.left; x <= box.right; x++) pixels.push(...shot.at(x, y));
      return { ...box, pixels, ground };
    }),
  };
}

/**
 * How far a part's pixels lie from an icon file drawn on the part's background: the mean
 * difference per colour channel, or Infinity when the icon's drawn area has another size.
 */
export async function distanceFromIcon(part, iconFile) {
  const [r, g, b] = part.ground;
  const icon = await pictureOf([iconFile, '-background', `rgb(${r},${g},${b})`, '-flatten']);
  const box = inkBox(icon, part.ground, [0, icon.width], [0, icon.height]);
  if (!box || box.width !== part.width || box.height !== part.height) return Infinity;
  let sum = 0;
  let i = 0;
  for (let y = box.top; y <= box.bottom; y++) {
    for (let x = box.left; x <= box.right; x++) {
      for (const channel of icon.at(x, y)) sum += Math.abs(channel - part.pixels[i++]);
    }
  }
  return sum / i;
}
