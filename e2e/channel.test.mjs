// The command channel against hostile page scripts, in the real window: whatever a request holds
// and however it is sent, the program lives, nothing runs, and the page gets the usual refusal.
import assert from 'node:assert/strict';
import { access, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';

import { processesWithEnv, startApp } from './harness.mjs';

const INVALID_KEY = { ok: false, error: 'Invalid invoke key' };
const unreadable = (key, command) => ({
  ok: false,
  error: `invalid args \`${key}\` for command \`${command}\`: command ${command} missing required key ${key}`,
});

// What the page makes to send, by name: the page runs no text as code.
const MAKE = `const make = {
  blob: () => new Blob(['x']),
  slicedBlob: () => new Blob(['xyz']).slice(1),
  formData: () => { const f = new FormData(); f.append('a', new Blob(['x'])); return f; },
  large: () => 'J' + 'x'.repeat(20) + '"plugin:window|set_title"{"value":"Hostile"}' + ' '.repeat(300_000_000),
  bytes: (text) => new TextEncoder().encode(text),
  manyKeys: () => Object.fromEntries(Array.from({ length: 1_000_000 }, (_, i) => ['k' + i, i])),
  text: (text) => text,
};`;

// Hands the bridge what the page makes, as it is, in place of a request's text: { ok, value } or
// { ok, error } as answered, or { taken: false }.
function sendValue(app, kind, text = '') {
  return app.driver.executeAsyncScript(
    `const [kind, text, done] = arguments;
     ${MAKE}
     if (window.dispatchEvent(new CustomEvent('nimbrel:request', { detail: make[kind](text), cancelable: true }))) done({ taken: false });
     else done({ taken: true });`,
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
    ['a Blob to the bridge', () => sendValue(app, 'blob'), { taken: false }],
    ['a byte array to the bridge', () => sendValue(app, 'bytes', 'J"plugin:window|set_title"{"value":"Hostile"}'), { taken: false }],
    ['a request 50,000 levels deep', () => app.sendFrame(['J"plugin:event|emit"' + deep(50_000)]), unreadable('event', 'emit')],
    ['a request one level too deep', () => app.sendFrame(['J"plugin:event|emit"' + deep(128)]), unreadable('event', 'emit')],
    ['a raw NUL and more after the arguments', () => app.sendFrame(['J"plugin:window|set_title"{"value":"Hostile"}', [0], 'junk']), unreadable('value', 'set_title')],
    ['a raw NUL inside a text', () => app.sendFrame(['J"plugin:window|set_title"{"value":"Hos', [0], 'tile"}']), unreadable('value', 'set_title')],
    ['trailing junk after the arguments', () => app.sendFrame(['J"plugin:window|set_title"{"value":"Hostile"} junk']), unreadable('value', 'set_title')],
    ['a kind the channel does not know', () => app.sendFrame(['X"plugin:window|set_title"{"value":"Hostile"}']), INVALID_KEY],
    [
      'invalid UTF-8 in a long text',
      () => app.sendFrame(['L"save_project"' + JSON.stringify({ path: unsaved }) + '\n"projectJson"{"title":"', [0xd800], '"}']),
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
  assert.deepEqual(await app.sendFrame(['J"plugin:event|emit"' + deep(127)]), { ok: true, value: null });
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
         if (v instanceof CustomEvent) v = v.detail;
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
     wrap(EventTarget.prototype, 'dispatchEvent');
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

// The routes by which a page script once reached the key: a global the bridge looked up when
// called, and Function.caller climbed from a method or a trap the bridge called into.
test('no page script reaches the invoke key or a function of the bridge', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  const key = (await app.invoke('plugin:test|invoke_key')).value;
  const found = await app.driver.executeAsyncScript(
    `const done = arguments[0];
     const texts = [];
     const reached = new Set();
     const note = (v) => { try { texts.push(typeof v === 'string' ? v : JSON.stringify(v) ?? ''); } catch {} };
     // Every function up the stack that will answer, and what each gives when called as the
     // bridge's framing function was.
     const climb = (from) => {
       let f = from;
       for (let depth = 0; depth < 12; depth++) {
         try { f = f.caller; } catch { return; }
         if (typeof f !== 'function' || reached.has(f)) return;
         reached.add(f);
         for (const args of [['x', null, true], ['x', {}], ['x', { a: 'y'.repeat(70000) }]])
           try { note(f(...args)); } catch {}
       }
     };
     const assign = Object.assign, create = Object.create;
     Object.assign = function (...args) { args.forEach(note); climb(Object.assign); return assign.apply(this, args); };
     Object.create = function (...args) { args.forEach(note); climb(Object.create); return create.apply(this, args); };
     const wellFormed = String.prototype.isWellFormed;
     String.prototype.isWellFormed = function () { climb(String.prototype.isWellFormed); return wellFormed.call(this); };
     const traps = {
       has(target, name) { climb(traps.has); return name in target; },
       getPrototypeOf() { climb(traps.getPrototypeOf); return Object.prototype; },
     };
     const args = new Proxy({ value: 'Still here' }, traps);
     const invoke = window.__NIMBREL__.invoke;
     Promise.allSettled([
       invoke('plugin:window|set_title', args),
       invoke('plugin:window|set_title', { value: 'Still here', padding: 'x'.repeat(70000) }),
     ]).then((replies) => {
       Object.assign = assign; Object.create = create; String.prototype.isWellFormed = wellFormed;
       done({ texts, reached: reached.size, handler: typeof window.webkit?.messageHandlers?.nimbrel, replies: replies.map((r) => r.status) });
     });`
  );
  assert.ok(found.texts.every((text) => !text.includes(key)), 'the key reached a page script');
  assert.equal(found.reached, 0, 'a page script climbed to a function of the bridge');
  assert.equal(found.handler, 'undefined', "the command handler is in the page's world");
  assert.deepEqual(found.replies, ['fulfilled', 'fulfilled']);
  // A Blob body by POST with what the page could learn of the key still ends nothing.
  for (const guess of found.texts.filter((text) => text.length === key.length)) {
    await app.driver.executeAsyncScript(
      `const [guess, done] = arguments;
       fetch('app://localhost/invoke', { method: 'POST', body: new Blob(['x']), headers: { 'Nimbrel-Invoke-Key': guess } }).then(() => done(), () => done());`,
      guess
    );
  }
  assert.deepEqual(await app.invoke('plugin:window|is_visible'), { ok: true, value: true });
});

// What the page hands the bridge that is not a text is refused where it is read, and never
// reaches the program: the program's memory stays where it was.
test("a message that is not a text costs the program nothing", async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  const [program] = (await processesWithEnv(`XDG_CACHE_HOME=${app.xdg.cache}`)).filter((p) => p.command.endsWith('nimbrel-app'));
  const resident = async () => Number((await readFile(`/proc/${program.pid}/status`, 'utf8')).match(/VmRSS:\s+(\d+)/)[1]) * 1024;
  const before = await resident();
  for (const kind of ['bytes', 'manyKeys']) {
    const reply = await app.driver.executeAsyncScript(
      `const [kind, done] = arguments;
       ${MAKE}
       const value = kind === 'bytes' ? new Uint8Array(4 << 20).fill(74) : make[kind]();
       const post = window.webkit?.messageHandlers?.nimbrel?.postMessage;
       if (post) post.call(window.webkit.messageHandlers.nimbrel, value).then((v) => done(v), (e) => done(String(e)));
       else done({ taken: !window.dispatchEvent(new CustomEvent('nimbrel:request', { detail: value, cancelable: true })) });`,
      kind
    );
    assert.deepEqual(reply, { taken: false }, kind);
    assert.deepEqual(await app.invoke('plugin:window|is_visible'), { ok: true, value: true });
  }
  assert.ok((await resident()) - before < 256 << 20, 'the program grew by 256 MiB or more');
});
