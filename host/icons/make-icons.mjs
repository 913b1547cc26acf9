// Draws Keplin's icon set: the shield-check symbol of the page's icon library, in white, on a
// rounded tile of the brand colour. Run from the repository top after `npm ci`:
//   node host/icons/make-icons.mjs
// It rewrites icon.svg and every image beside it; the images are committed as artwork.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));
const { default: shieldCheck } = await import(new URL('../../node_modules/lucide/dist/esm/icons/shield-check.js', import.meta.url));

const tile = '#00998a';
const size = 512;
const radius = 112;
// The symbol's 24-unit grid, scaled to fill the middle of the tile.
const scale = 13;
const offset = (size - 24 * scale) / 2;

const shapes = shieldCheck
  .map(([tag, attributes]) => `<${tag} ${Object.entries(attributes).map(([k, v]) => `${k}="${v}"`).join(' ')}/>`)
  .join('');

const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${size}" height="${size}" viewBox="0 0 ${size} ${size}">
<rect width="${size}" height="${size}" rx="${radius}" ry="${radius}" fill="${tile}"/>
<g transform="translate(${offset} ${offset}) scale(${scale})" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">${shapes}</g>
</svg>
`;
const svgPath = join(here, 'icon.svg');
writeFileSync(svgPath, svg);

const work = mkdtempSync(join(tmpdir(), 'keplin-icons-'));
function render(pixels, target) {
  // Drawn large once per size and scaled down, so the strokes keep smooth edges.
  execFileSync('convert', ['-background', 'none', '-density', '384', svgPath, '-resize', `${pixels}x${pixels}`,
                           '-strip', `PNG32:${target}`]);
  return target;
}

render(32, join(here, '32x32.png'));
render(128, join(here, '128x128.png'));
render(256, join(here, '128x128@2x.png'));

const icoSizes = [16, 24, 32, 48, 64, 128, 256];
execFileSync('convert', [...icoSizes.map((s) => render(s, join(work, `ico-${s}.png`))), join(here, 'icon.ico')]);

// The container format: a header, then one entry per size, each a four-letter type, its length
// with the header and the PNG bytes.
const icnsTypes = [['icp4', 16], ['icp5', 32], ['icp6', 64], ['ic07', 128], ['ic08', 256], ['ic09', 512],
                   ['ic10', 1024], ['ic11', 32], ['ic12', 64], ['ic13', 256], ['ic14', 512]];
const entries = icnsTypes.map(([type, pixels]) => {
  const png = readFileSync(render(pixels, join(work, `icns-${type}.png`)));
  const head = Buffer.alloc(8);
  head.write(type, 0, 'ascii');
  head.writeUInt32BE(png.length + 8, 4);
  return Buffer.concat([head, png]);
});
const body = Buffer.concat(entries);
const header = Buffer.alloc(8);
header.write('icns', 0, 'ascii');
header.writeUInt32BE(body.length + 8, 4);
writeFileSync(join(here, 'icon.icns'), Buffer.concat([header, body]));

rmSync(work, { recursive: true, force: true });
