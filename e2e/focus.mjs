// Where the focus is, as assistive tools tell it, and the key presses that move it: the
// end-to-end tests by keys alone wait on these.
import assert from 'node:assert/strict';
import { sleep } from './harness.mjs';
import { Key, WAIT, press, until } from './page.mjs';

/** The focused element's computed role and name, and its active descendant's text. */
export async function focused(app) {
  // The focused element may leave the page between asking for it and reading it (a dialog
  // closing, a list redrawing its rows): then ask again for the one focused now.
  for (let attempt = 1; ; attempt++) {
    try {
      const element = await app.driver.switchTo().activeElement();
      const [role, name, active] = await Promise.all([
        element.getAriaRole(),
        element.getAccessibleName(),
        app.exec(
          `const id = document.activeElement.getAttribute('aria-activedescendant');
           return id ? document.getElementById(id)?.textContent.replace(/\\s+/g, ' ').trim() ?? '(missing)' : null`
        )
      ]);
      return { role, name, active };
    } catch (error) {
      if (error?.name !== 'StaleElementReferenceError' || attempt === 20) throw error;
    }
  }
}

/** Presses the keys, then waits until the focus is as `expected` has it (the fields it names). */
export async function pressUntil(app, keys, expected, what) {
  if (keys.length > 0) await press(app, ...keys);
  let last;
  const deadline = Date.now() + WAIT;
  for (;;) {
    last = await focused(app);
    if (Object.entries(expected).every(([k, v]) => (v instanceof RegExp ? v.test(last[k] ?? '') : last[k] === v))) return last;
    if (Date.now() > deadline)
      assert.fail(`${what}: the focus is ${JSON.stringify(last)} on ${await app.exec('return document.activeElement?.outerHTML.slice(0, 200)')}, expected ${JSON.stringify(expected, (_k, v) => (v instanceof RegExp ? String(v) : v))}`);
    await sleep(50);
  }
}

/** Presses Tab (Shift+Tab with `back`) until the focus meets `expected`; fails after `most` presses. */
export async function tabTo(app, expected, most, what, back = false) {
  const passed = [];
  for (let i = 1; i <= most; i++) {
    await (back ? press(app, Key.SHIFT, Key.TAB) : press(app, Key.TAB));
    const now = await focused(app);
    if (Object.entries(expected).every(([k, v]) => (v instanceof RegExp ? v.test(now[k] ?? '') : now[k] === v))) return i;
    passed.push(now.name);
  }
  assert.fail(`${what}: not reached within ${most} Tab presses, past ${JSON.stringify(passed)}`);
}

/** The last dialog's overlay fades out after it closes: until it is gone it takes the clicks. */
export const overlayGone = (app) => until(app, `return !document.querySelector('.app-dialog-overlay')`, 'no dialog overlay');
