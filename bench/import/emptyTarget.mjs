// The import benchmarks' target: an empty project, opened again between rounds so that each
// round starts from the same state.
import { find, hasText, menu, noDialog, until } from '../../e2e/page.mjs';

/** Opens the empty target again, dropping what the last round added (and its sprites). */
export async function reopenEmptyTarget(app, target) {
  await noDialog(app);
  const dirty = (await app.invoke('plugin:window|title')).value.startsWith('*');
  await app.answerDialogs([target]);
  await menu(app, 'File', 'Open Project…');
  if (dirty) await (await find(app, `//*[@role='dialog']//button[${hasText("Don't Save")}]`, "Don't Save")).click();
  await until(app, `return !document.querySelector('[role=dialog], .app-dialog-overlay, .editor-page[aria-busy=true]')`, 'the project open');
  await until(
    app,
    `return [...document.querySelectorAll('.status-bar .status-button')].some((b) => b.textContent.trim() === '0 monsters')`,
    'the empty roster'
  );
}
