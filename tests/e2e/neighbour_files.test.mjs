// Files that other programs keep beside Keplin's own (backups, copies in flight) are theirs: a start
// and a save, which replace config.json and passwords.json, must leave them as they were.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, waitFor } from './harness.mjs';
import { addThroughEditor, mirrorHolds, startKeplin, stored } from './page_helpers.mjs';

test('a start and a save leave the files beside the settings and the list alone', async (t) => {
  const home = makeHome();
  t.after(() => home.remove());
  mkdirSync(home.appData, { recursive: true });
  const neighbours = [
    // The shape a file-copying program gives the file it is still writing, without a lock.
    [join(home.documents, '.passwords.json.Xy12Zq'), 'a copy in flight'],
    [join(home.documents, '.passwords.json.backup'), 'a backup'],
    [join(home.appData, '.config.json.keep01'), 'a kept copy'],
  ];
  for (const [path, text] of neighbours) writeFileSync(path, text);

  const session = await startKeplin({ home });
  t.after(() => session.quit());
  await waitFor(async () => existsSync(join(home.appData, 'config.json')), { what: 'the page to write its settings' });
  const record = { service: 'Mail', id: 'alice', pass: 'hunter2', memo: '' };
  await addThroughEditor(session.driver, record);
  await mirrorHolds(home, [stored(record)]);

  for (const [path, text] of neighbours) assert.equal(existsSync(path) && readFileSync(path, 'utf8'), text, path);
  assert.deepEqual(readdirSync(home.documents).sort(), ['.passwords.json.Xy12Zq', '.passwords.json.backup', 'passwords.json']);
});
