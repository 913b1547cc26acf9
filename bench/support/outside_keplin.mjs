// The staged page as the benchmarks load it outside Keplin, in the minimal web view or a browser.
import { copyFileSync, cpSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { buildDir, repoRoot } from '../../tests/e2e/harness.mjs';

export const minimalWebview = join(buildDir, 'keplin_minimal_webview');

/** A copy of the staged page with a stand-in for the host bridge, so that it starts up fully outside Keplin. */
export function stagePageOutsideKeplin() {
  const folder = mkdtempSync(join(tmpdir(), 'keplin-bench-page-'));
  cpSync(join(buildDir, 'host', 'assets', 'page'), folder, { recursive: true });
  copyFileSync(join(repoRoot, 'bench', 'page_bridge_stub.js'), join(folder, 'page_bridge_stub.js'));
  const index = join(folder, 'index.html');
  const markup = readFileSync(index, 'utf8');
  if (!markup.includes('<head>')) throw new Error('the staged index.html has no <head>');
  writeFileSync(index, markup.replace('<head>', '<head>\n  <script src="./page_bridge_stub.js"></script>'));
  return folder;
}
