// Page helpers shared by the end-to-end tests: waiting on the page, finding elements by text,
// and the selenium names, loaded from the front end's own dependencies.
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { sleep } from './harness.mjs';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '..');
export const { Button, By, Key } = createRequire(join(repo, 'web', 'package.json'))('selenium-webdriver');
export const shots = process.env.NIMBREL_E2E_SHOTS ?? join(tmpdir(), 'nimbrel-e2e-shots');

export const WAIT = 15_000;

/** Polls the page until the script returns a truthy value; returns that value. */
export async function until(app, script, what, ...args) {
  const deadline = Date.now() + WAIT;
  for (;;) {
    const value = await app.exec(script, ...args);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

/** An XPath predicate: the element's whole text, with white space folded, is `text`. */
export const hasText = (text) => `normalize-space(.)=${JSON.stringify(text)}`;

/** Waits for the first element matching the XPath and returns it. */
export async function find(app, xpath, what = xpath) {
  await until(
    app,
    'return document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue !== null',
    what,
    xpath
  );
  return app.driver.findElement(By.xpath(xpath));
}
