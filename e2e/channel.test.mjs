// The command channel against hostile page scripts, in the real window: whatever a request holds
// and however it is sent, the program lives, nothing runs, and the page gets the usual refusal.
import assert from 'node:assert/strict';
import { access } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';

import { startApp } from './harness.mjs';

const INVALID_KEY = { ok: false, error: 'Invalid invoke key' };
const unreadable = (key, command) => ({
  ok: false,
  error: `invalid args \`${key}\` for command \`${command}\`: command ${command} missing required key ${key}`,
});

// Posts a text of the given parts (arrays are UTF-16 code units) straight to the channel's
// handler, as the bridge would: { ok, value } or { ok, error }, or { thrown }.
function postText(app, parts) {
  return app.driver.executeAsyncScript(
    `const [parts, done] = arguments;
     const message = parts.map((p) => (typeof p === 'string' ? p : String.fromCharCode(...p))).join('');
     window.webkit.messageHandlers.nimbrel.postMessage(message).then((v) => done(JSON.parse(v)), (e) => done({ thrown: String(e) }));`,
    parts
  );
}

// What the page makes to send, by name: the page runs no text as code.
const MAKE = `const make = {
  blob: () => new Blob(['x']),
  slicedBlob: () => new Blob(['xyz']).slice(1),
  formData: () => { const f = new FormData(); f.append('a', new Blob(['x'])); return f; },
  large: () => 'J' + 'x'.repeat(20) + '"plugin:window|set_title"{"value":"Hostile"}' + ' '.repeat(300_000_000),
  bytes: (text) => new TextEncoder().encode(text),
  text: (text) => text,
};`;

// Posts what the page makes, as it is, not as a text: { ok, value } or { ok, error }, or { thrown }.
function postValue(app, kind, text = '') {
  return app.driver.executeAsyncScript(
    `const [kind, text, done] = arguments;
     ${MAKE}
     try {
       window.webkit.messageHandlers.nimbrel.postMessage(make[kind](text)).then((v) => done(JSON.parse(v)), (e) => done({ thrown: String(e) }));
     } catch (e) { done({ thrown: String(e) }); }`,
    kind,
    text
  );
}

// Posts to the page's scheme where the bridge sends its large requests, with the body the page
// makes and the headers given: { ok, value } or { ok, error }, or { thrown }.
function post(app, kind, { text = '', headers = {} } = {}) {
  return app.driver.executeAsyncScript(
    `const [kind, text, headers, done] = arguments;
     ${MAKE}
     fetch('app://localhost/invoke', { method: 'POST', body: make[kind](text), headers })
       .then((r) => r.text()).then((v) => done(JSON.parse(v)), (e) => done({ thrown: String(e) }));`,
    kind,
    text,
    headers
  );
}

test('hostile requests of a page script leave the program running and run nothing', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  const key = (await app.invoke('plugin:test|invoke_key')).value;
  const title = (await app.invoke('plugin:window|title')).value;
  const unsaved = join(app.xdg.root, 'hostile.nmbr');
  // An event the page listens to: a request that reached the event plugin would deliver it.
  await app.driver.executeAsyncScript(
    `const done = arguments[0];
     window.__probes = 0;
     window.__NIMBREL__.listen('probe', () => { window.__probes += 1; }).then(() => done());`
  );
  const deep = (levels) => '{"event":"probe","payload":' + '['.repeat(levels) + ']'.repeat(levels) + '}';

  const rows = [
    ['a Blob body by POST', () => post(app, 'blob'), INVALID_KEY],
    ['a sliced Blob body by POST', () => post(app, 'slicedBlob'), INVALID_KEY],
    ['a FormData body with a Blob by POST', () => post(app, 'formData'), INVALID_KEY],
    ['a Blob body by POST with a guessed key', () => post(app, 'blob', { headers: { 'Nimbrel-Invoke-Key': 'x'.repeat(20) } }), INVALID_KEY],
    ['a 300 MB body without the key by POST', () => post(app, 'large'), INVALID_KEY],
    [
      'a request 50,000 levels deep by POST',
      () => post(app, 'text', { text: 'J' + key + '"plugin:event|emit"' + deep(50_000), headers: { 'Nimbrel-Invoke-Key': key } }),
      unreadable('event', 'emit'),
    ],
    ['a Blob by message', () => postValue(app, 'blob'), (r) => r.thrown !== undefined || r.error === INVALID_KEY.error],
    ['a byte array by message, key and all', () => postValue(app, 'bytes', 'J' + key + '"plugin:window|set_title"{"value":"Hostile"}'), INVALID_KEY],
    ['a request 50,000 levels deep by message', () => postText(app, ['J' + key + '"plugin:event|emit"' + deep(50_000)]), unreadable('event', 'emit')],
    ['a request one level too deep', () => postText(app, ['J' + key + '"plugin:event|emit"' + deep(128)]), unreadable('event', 'emit')],
    ['a raw NUL and more after the arguments', () => postText(app, ['J' + key + '"plugin:window|set_title"{"value":"Hostile"}', [0], 'junk']), unreadable('value', 'set_title')],
    ['a raw NUL inside a text', () => postText(app, ['J' + key + '"plugin:window|set_title"{"value":"Hos', [0], 'tile"}']), unreadable('value', 'set_title')],
    ['trailing junk after the arguments', () => postText(app, ['J' + key + '"plugin:window|set_title"{"value":"Hostile"} junk']), unreadable('value', 'set_title')],
    [
      'invalid UTF-8 in a long text',
      () => postText(app, ['L' + key + '"save_project"' + JSON.stringify({ path: unsaved }) + '\n"projectJson"{"title":"', [0xd800], '"}']),
      INVALID_KEY,
    ],
  ];
  for (const [what, send, expected] of rows) {
    await t.test(what, async () => {
      const reply = await send();
      if (typeof expected === 'function') assert.ok(expected(reply), JSON.stringify(reply));
      else assert.deepEqual(reply, expected);
      // The program lives: its window answers a command.
      assert.deepEqual(await app.invoke('plugin:window|is_visible'), { ok: true, value: true });
    });
  }

  // Nothing ran: no title was set, no event delivered, no file written. The same request,
  // readable, does run.
  assert.deepEqual(await app.invoke('plugin:window|title'), { ok: true, value: title });
  await assert.rejects(access(unsaved));
  assert.equal(await app.exec('return window.__probes'), 0);
  assert.deepEqual(await postText(app, ['J' + key + '"plugin:event|emit"' + deep(127)]), { ok: true, value: null });
  await app.driver.wait(async () => (await app.exec('return window.__probes')) === 1, 30_000, 'the readable event');
});

test("a page script that wraps what the bridge calls never sees the invoke key", async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  const key = (await app.invoke('plugin:test|invoke_key')).value;
  const path = join(app.xdg.root, 'wrapped.nmbr');
  const seen = await app.driver.executeAsyncScript(
    `const [path, done] = arguments;
     const seen = [];
     const stringify = JSON.stringify;
     const decoder = new TextDecoder();
     let noting = false;
     const note = (v) => {
       if (noting) return;
       noting = true;
       try {
         seen.push(typeof v === 'string' ? v : ArrayBuffer.isView(v) || v instanceof ArrayBuffer ? decoder.decode(v) : stringify(v) ?? '');
       } catch {}
       noting = false;
     };
     const wrap = (owner, name) => {
       const original = owner[name];
       owner[name] = function (...args) { args.forEach(note); return original.apply(this, args); };
     };
     wrap(window, 'fetch');
     wrap(JSON, 'stringify');
     wrap(TextEncoder.prototype, 'encode');
     wrap(TextEncoder.prototype, 'encodeInto');
     wrap(String.prototype, 'concat');
     wrap(window.webkit.messageHandlers.nimbrel, 'postMessage');
     // Options that fetch looks up and the bridge does not give: a getter here sees the options.
     for (const name of ['signal', 'referrer', 'integrity', 'keepalive', 'mode', 'credentials', 'priority', 'window', 'duplex'])
       Object.defineProperty(Object.prototype, name, { get() { note(this); return undefined; }, configurable: true });
     const invoke = window.__NIMBREL__.invoke;
     Promise.all([
       invoke('plugin:window|title'),
       invoke('save_project', { path, projectJson: JSON.stringify({ note: 'x'.repeat(100_000) }) }),
     ]).then((replies) => done({ seen, replies }), (e) => done({ seen, error: String(e) }));`,
    path
  );
  assert.equal(seen.error, undefined);
  assert.ok(seen.seen.every((s) => !s.includes(key)), 'the key reached a page script');
  await access(path);
});
