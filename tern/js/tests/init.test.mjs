import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makePage, source, flush } from './page.mjs';

function link(href, target = '', nodeName = 'A') {
  return { nodeName, href, target, matches: (s) => s === 'a' && nodeName.toLowerCase() === 'a', parentElement: null };
}

function click({ path = [], target = path[0], button = 0, ...keys } = {}) {
  return {
    button, metaKey: false, altKey: false, ctrlKey: false, shiftKey: false, ...keys,
    target,
    defaultPrevented: false,
    composedPath: () => path,
    preventDefault() { this.defaultPrevented = true; },
  };
}

test('dialog: alert sends the text and returns at once; confirm asks the host', async () => {
  const page = makePage().bootstrap();
  page.run(source('init/dialog.js'));
  assert.equal(page.window.alert(12), undefined);
  assert.equal(page.requests.length, 1, 'sent before returning');
  assert.equal(decodeURIComponent(page.last().url), 'ipc://localhost/plugin:dialog|message');
  assert.deepEqual(page.last().json(), { message: '12' });
  const answer = page.window.confirm('sure?');
  assert.ok(answer instanceof Promise);
  await answer;
  assert.equal(decodeURIComponent(page.last().url), 'ipc://localhost/plugin:dialog|confirm');
  assert.deepEqual(page.last().json(), { message: 'sure?' });
});

test('opener: which clicks go to open_url', async () => {
  const cases = [
    { event: click({ path: [link('https://a.test/x', '_blank')] }), sent: 'https://a.test/x' },
    { event: click({ path: [{ nodeName: 'SPAN' }, link('mailto:me@a.test', '_blank')] }), sent: 'mailto:me@a.test' },
    { event: click({ path: [link('tel:123')], ctrlKey: true }), sent: 'tel:123' },
    { event: click({ path: [link('http://a.test/')], shiftKey: true }), sent: 'http://a.test/' },
    { event: click({ path: [link('https://a.test/')] }), sent: null },
    { event: click({ path: [link('https://a.test/', '_blank')], button: 1 }), sent: null },
    { event: click({ path: [link('https://a.test/', '_blank')], metaKey: true }), sent: null },
    { event: click({ path: [link('https://a.test/', '_blank')], altKey: true }), sent: null },
    { event: click({ path: [link('file:///etc/passwd', '_blank')] }), sent: null },
    { event: click({ path: [link('', '_blank')] }), sent: null },
    { event: click({ path: [link('https://a.test/', '_blank', 'a')] }), sent: null },
    { event: click({ path: [{ nodeName: 'DIV' }] }), sent: null },
    { event: Object.assign(click({ path: [link('https://a.test/', '_blank')] }), { defaultPrevented: true }), sent: null },
  ];
  for (const { event, sent } of cases) {
    const page = makePage().bootstrap();
    page.run(source('init/opener.js'));
    const alreadyPrevented = event.defaultPrevented;
    for (const listener of page.listeners('window:click')) listener(event);
    await flush();
    if (sent === null) {
      assert.equal(page.requests.length, 0, JSON.stringify(event.composedPath()));
      assert.equal(event.defaultPrevented, alreadyPrevented);
    } else {
      assert.equal(decodeURIComponent(page.last().url), 'ipc://localhost/plugin:opener|open_url');
      assert.deepEqual(page.last().json(), { url: sent });
      assert.equal(event.defaultPrevented, true);
    }
  }
});

test('shell: a _blank link with an allowed scheme goes to shell open', async () => {
  const cases = [
    { href: 'https://donate.test/x', target: '_blank', sent: true },
    { href: 'mailto:me@a.test', target: '_blank', sent: true },
    { href: 'tel:1', target: '_blank', sent: true },
    { href: 'https://donate.test/x', target: '', sent: false },
    { href: 'ftp://a.test/', target: '_blank', sent: false },
    { href: 'HTTPS://a.test/', target: '_blank', sent: false },
  ];
  for (const { href, target, sent } of cases) {
    const page = makePage().bootstrap();
    page.run(source('init/shell.js'));
    const anchor = link(href, target);
    const inner = { nodeName: 'SPAN', matches: () => false, parentElement: anchor };
    const event = click({ target: inner });
    for (const listener of page.listeners('body:click')) listener(event);
    await flush();
    assert.equal(page.requests.length, sent ? 1 : 0, href);
    assert.equal(event.defaultPrevented, sent, href);
    if (sent) {
      assert.equal(decodeURIComponent(page.last().url), 'ipc://localhost/plugin:shell|open');
      assert.deepEqual(page.last().json(), { path: href });
    }
  }
});

test('shell: the walk stops at the first link, and waits for the document when it is loading', async () => {
  const page = makePage({ readyState: 'loading' }).bootstrap();
  page.run(source('init/shell.js'));
  assert.equal(page.listeners('body:click').length, 0);
  const ready = page.entries('window:DOMContentLoaded');
  assert.equal(ready.length, 1);
  assert.equal(ready[0].capture, true);
  ready[0].listener();
  const outer = link('https://a.test/', '_blank');
  const inner = { ...link('https://b.test/', ''), parentElement: outer };
  const event = click({ target: inner });
  page.listeners('body:click')[0](event);
  await flush();
  assert.equal(page.requests.length, 0);
});
