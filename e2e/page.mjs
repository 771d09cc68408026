// Page helpers shared by the end-to-end tests: waiting on the page, finding elements by text,
// and the selenium names, loaded from the front end's own dependencies.
import { mkdir } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { sleep } from './harness.mjs';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '..');
export const { Button, By, Key } = createRequire(join(repo, 'web', 'package.json'))('selenium-webdriver');
export const shots = process.env.NIMBREL_E2E_SHOTS ?? join(tmpdir(), 'nimbrel-e2e-shots');

/** The longest wait for a state; generous, since a loaded machine may take long to get there. */
export const WAIT = 30_000;

/** Polls until `probe` answers a truthy value; returns that value. */
export async function waitFor(probe, what) {
  const deadline = Date.now() + WAIT;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

/** Polls the page until the script returns a truthy value; returns that value. */
export function until(app, script, what, ...args) {
  return waitFor(() => app.exec(script, ...args), what);
}

/** Waits until the window's title is `title`. */
export function waitTitle(app, title) {
  return waitFor(async () => (await app.invoke('plugin:window|title')).value === title, `the window title ${title}`);
}

/** Waits until no file action runs: the page is busy while one does. */
export function notBusy(app) {
  // Only the pages mark a running file action; a graph that waits to fit is busy in its own way.
  return until(app, "return document.querySelector('.launch[aria-busy=true], .editor-page[aria-busy=true]') === null", 'the file action to end');
}

/** Waits until the open dialog has finished its opening animation, so that it sits where it stays. */
export function dialogSettled(app) {
  return until(app, "const d = document.querySelector('[role=dialog]'); return d !== null && d.getAnimations().length === 0", 'the dialog to settle');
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

/** Waits until the Evolutions graph has drawn its nodes and served its focus requests. */
export const graphReady = (app) =>
  until(
    app,
    `const graph = document.querySelector('.evolution-graph');
     const nodes = document.querySelectorAll('.evolution-graph .svelte-flow__node');
     return graph?.dataset.fitting === 'false' && nodes.length > 0 &&
       [...nodes].every((n) => n.style.visibility !== 'hidden' && n.getBoundingClientRect().width > 0);`,
    'the graph drawn and fitted'
  );

/** Keeps a screenshot of the window under the shots folder. */
export async function shot(app, name) {
  await mkdir(shots, { recursive: true });
  await app.screenshot(join(shots, `${name}.png`));
}

/** Presses the last key with the ones before it held down. */
export async function press(app, ...keys) {
  let actions = app.driver.actions();
  for (const m of keys.slice(0, -1)) actions = actions.keyDown(m);
  actions = actions.sendKeys(keys.at(-1));
  for (const m of keys.slice(0, -1).reverse()) actions = actions.keyUp(m);
  await actions.perform();
}

/** Runs the steps; on a failure keeps a screenshot and the page's text and program output for the log. */
export async function withEvidence(app, name, steps) {
  try {
    await steps();
  } catch (error) {
    await shot(app, `${name}-failure`).catch(() => {});
    const text = await app.exec('return document.body.innerText').catch(() => '');
    error.message += `\n--- page text ---\n${text}\n--- program output ---\n${await app.log()}`;
    throw error;
  }
}

/** Clicks the element once nothing lies over its middle (a closing overlay, a fading toast). */
export async function clickFree(app, element, what) {
  await until(
    app,
    `const el = arguments[0];
     const r = el.getBoundingClientRect();
     const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
     return top !== null && (el === top || el.contains(top) || top.contains(el));`,
    `${what} free to click`,
    element
  );
  await element.click();
}

export async function click(app, xpath, what) {
  await clickFree(app, await find(app, xpath, what), what);
}

export const tab = (app, name) => click(app, `//*[@role='tab'][${hasText(name)}]`, `tab ${name}`);

/** The panel of the tab that is shown. */
export const panel = `//*[@role='tabpanel' and not(@hidden)]`;

export const rowXpath = (list, id) => `${panel}//*[@role='listbox'][@aria-label='${list}']//*[@role='option'][@data-record-id='${id}']`;

/** Selects a row; a click on the selected row would clear the selection. */
export async function selectRow(app, list, id) {
  const row = await find(app, rowXpath(list, id), `${list} row ${id}`);
  if ((await row.getAttribute('aria-selected')) !== 'true') await row.click();
}

/** The input or select of the visible tab whose label reads so. */
export async function field(app, label) {
  const element = await find(app, `${panel}//label[${hasText(label)}]`, `field "${label}"`);
  return app.driver.findElement(By.id(await element.getAttribute('for')));
}

/** Chooses the option of the visible tab's select as a user does. */
export async function choose(app, label, optionText) {
  const select = await field(app, label);
  await app.exec(
    `const [select, text] = arguments;
     const index = [...select.options].findIndex((o) => o.text === text);
     if (index < 0) throw new Error('no option ' + text);
     select.selectedIndex = index;
     select.dispatchEvent(new Event('change', { bubbles: true }));`,
    select,
    optionText
  );
}

/** Chooses a row of one of the title bar's menus. */
export async function menu(app, name, row) {
  await click(app, `//button[contains(@class,'menu-trigger')][${hasText(name)}]`, `menu ${name}`);
  await click(app, `//*[@role='menuitem'][.//span[contains(@class,'menu-label')][${hasText(row)}]]`, `menu row ${row}`);
}

export const dialogXpath = (title) => `//*[@role='dialog'][.//*[${hasText(title)}]]`;

/** The open dialog with this title, settled where it stays; answers its text. */
export async function dialogText(app, title) {
  const dialog = await find(app, dialogXpath(title), `dialog "${title}"`);
  await until(app, `return arguments[0].getAnimations().length === 0`, 'the dialog to settle', dialog);
  return app.exec(`return arguments[0].innerText.replace(/\\s+/g, ' ').trim()`, dialog);
}

export async function answer(app, title, label) {
  await click(app, `${dialogXpath(title)}//button[${hasText(label)}]`, `"${label}" in "${title}"`);
}

export const noDialog = (app) => until(app, `return !document.querySelector('[role=dialog], .app-dialog-overlay')`, 'no dialog');

/** Right-clicks the element; answers the rows of the menu that opens. */
export async function contextMenuRows(app, xpath, where = 'middle') {
  const element = await find(app, xpath, 'the right-clicked element');
  await app.exec(
    `const [el, where] = arguments;
     const r = el.getBoundingClientRect();
     el.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2,
       clientX: r.left + 8, clientY: where === 'bottom' ? r.bottom - 8 : r.top + r.height / 2 }));`,
    element,
    where
  );
  return until(app, `const rows = [...document.querySelectorAll('[role=menu] [role=menuitem]')].map((r) => r.textContent.trim());
    return rows.length > 0 ? rows : null`, 'the context menu');
}

export async function chooseRow(app, label) {
  await click(app, `//*[@role='menuitem'][${hasText(label)}]`, `menu row ${label}`);
  await until(app, `return !document.querySelector('[role=menu]')`, 'the menu closing');
}

export async function closeMenu(app) {
  await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  await until(app, `return !document.querySelector('[role=menu]')`, 'the menu closing');
}
