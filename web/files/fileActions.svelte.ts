import { goto } from '$app/navigation';
import { authorIdentity } from '../author/authorIdentity.svelte';
import { createProject, projectStore } from '../document';
import type { ProjectDocument } from '../document/schema';
import { isDesktop, openFileDialog, saveFileDialog } from '../shell/bridge';
import { announcements } from '../shell/announcements.svelte';
import { dialogs } from '../shell/dialogs.svelte';
import { focusPageStart } from '../shell/pageFocus';
import { uiState } from '../shell/uiState.svelte';
import { damagedSpriteIds, initSpriteWorkspace, saveProjectCommand } from './commands';
import { fileStem } from '../shell/fileStem';
import { defaultProjectFileName, projectFileFilter, readProjectFile } from './projectFile';
import { recentProjects } from './recentProjects.svelte';
import { repairAfterOpen } from '../sprites/repair.svelte';
import { damagedSprites } from '../sprites/spriteImage.svelte';

/** How a file action ended; "cancelled" (a file dialog closed without a choice) is never reported. */
export type FileActionResult = { status: 'ok' } | { status: 'cancelled' } | { status: 'error'; message: string };
export type FileAction = () => Promise<FileActionResult>;

const OK: FileActionResult = { status: 'ok' };
const CANCELLED: FileActionResult = { status: 'cancelled' };

/** The text of whatever an action failed with: a command's sentence, or an error's message. */
function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function failed(error: unknown): FileActionResult {
  return { status: 'error', message: failureText(error) };
}

/** A save refused for damaged sprites: they show as damaged wherever drawn, and the Sprites tab lists them. */
function saveFailed(error: unknown): FileActionResult {
  damagedSprites.reportAll(damagedSpriteIds(error));
  return failed(error);
}

function outsideDesktop(verb: string): FileActionResult | null {
  return isDesktop() ? null : { status: 'error', message: `Run in the desktop app to ${verb} projects.` };
}

/**
 * One file action at a time, wherever it was started: two actions interleaving their commands
 * could pair one project's document with another's working folder (Ctrl+S during an open would
 * write the old document beside the new sprites).
 */
class FileActionLock {
  running = $state(false);
}
export const fileActionLock = new FileActionLock();

/**
 * Runs the action unless another is running; null when it did not run. Whatever the action throws
 * ends it as an error result, and the lock is free again either way.
 */
export async function runExclusive(action: FileAction): Promise<FileActionResult | null> {
  if (fileActionLock.running) return null;
  fileActionLock.running = true;
  try {
    return await action();
  } catch (error) {
    console.error('[project] a file action failed', error);
    return failed(error);
  } finally {
    fileActionLock.running = false;
    // The control that started the action was disabled meanwhile (or its menu closed) and lost the focus.
    requestAnimationFrame(focusPageStart);
  }
}

/** Runs a file action from a menu or shortcut; a failure is shown in a dialog. */
export async function runFileAction(action: FileAction): Promise<void> {
  const result = await runExclusive(action);
  if (result?.status === 'error') {
    await dialogs.notify({ title: 'Action failed', body: result.message, kind: 'error' });
  }
}

function titleOr(document: ProjectDocument, path: string): string {
  const title = document.meta?.rosterTitle;
  return typeof title === 'string' && title !== '' ? title : fileStem(path);
}

/** Said when a save ends well: the only sign of it on the page is the dirty mark going away. */
const projectSaved = 'Project saved.';

/** Writes the document; edits made while the file is being written stay unsaved. */
async function writeProject(path: string): Promise<void> {
  const sent = projectStore.saveText();
  await saveProjectCommand(path, sent.json);
  projectStore.markSaved(sent);
}

export async function newProject(): Promise<FileActionResult> {
  const blocked = outsideDesktop('create');
  if (blocked) return blocked;
  let path: string | null;
  try {
    path = await saveFileDialog({
      title: 'Create New Project',
      filters: [projectFileFilter],
      defaultPath: defaultProjectFileName
    });
  } catch (error) {
    return failed(error);
  }
  if (!path) return CANCELLED;
  return newProjectSteps(path);
}

/**
 * The new project replaces the open one only once its file exists: until then a failure leaves
 * the open project on the page, paired with its own sprites again.
 */
async function newProjectSteps(path: string): Promise<FileActionResult> {
  const document = createProject();
  let spriteDir: string;
  try {
    await authorIdentity.ready();
    const listing = await initSpriteWorkspace(null, document.settings.baseSpriteCount);
    document.sprites = listing.sprites;
    spriteDir = listing.dir;
    // The first save is not stamped: creating an empty file is no contribution.
    await saveProjectCommand(path, JSON.stringify(document));
  } catch (error) {
    return { status: 'error', message: failureText(error) + (await restoreAfterFailedOpen()) };
  }

  try {
    projectStore.loadAdmitted(document, path);
    projectStore.resetSpriteSession(spriteDir);
    uiState.reset();
    recentProjects.add(path, fileStem(path));
    await goto('/project');
    return OK;
  } catch (error) {
    return failed(error);
  }
}

export async function openProject(): Promise<FileActionResult> {
  const blocked = outsideDesktop('open');
  if (blocked) return blocked;
  let path: string | null;
  try {
    path = await openFileDialog({ title: 'Open Project', filters: [projectFileFilter] });
  } catch (error) {
    return failed(error);
  }
  if (!path) return CANCELLED;
  return openProjectSteps(path);
}

export async function openProjectAt(path: string): Promise<FileActionResult> {
  const blocked = outsideDesktop('open');
  if (blocked) return blocked;
  return openProjectSteps(path);
}

async function openProjectSteps(path: string): Promise<FileActionResult> {
  const failure = (error: unknown, note = ''): FileActionResult => {
    recentProjects.remove(path);
    return { status: 'error', message: `Could not open "${fileStem(path)}". ${failureText(error)}${note}` };
  };

  // The file is read and judged whole before the working folder or the page is touched: until
  // then a failure leaves the open project exactly as it was.
  let document: ProjectDocument;
  try {
    document = await readProjectFile(path);
  } catch (error) {
    return failure(error);
  }

  try {
    const listing = await initSpriteWorkspace(path, document.settings.baseSpriteCount);
    document.sprites = listing.sprites;
    await authorIdentity.ready();
    projectStore.loadAdmitted(document, path);
    projectStore.resetSpriteSession(listing.dir);
  } catch (error) {
    return failure(error, await restoreAfterFailedOpen());
  }

  try {
    uiState.reset();
    recentProjects.add(path, titleOr(projectStore.data, path));
    await goto('/project');
  } catch (error) {
    return failure(error);
  }
  // Runs that pass the pool end are completed or cleared before the project is worked on.
  await repairAfterOpen();
  return OK;
}

/**
 * The working folder was emptied for a project that then failed to open or be created. The open project's
 * document must not stay paired with that folder (a later Save would write wrong sprites into its
 * file), so its sprites are prepared again from its file, or, when that fails, it is closed.
 * Answers a sentence for the user when something was lost.
 */
async function restoreAfterFailedOpen(): Promise<string> {
  const previous = projectStore.currentPath;
  if (previous !== null) {
    try {
      const before = JSON.stringify(projectStore.data.sprites);
      const listing = await initSpriteWorkspace(previous, projectStore.data.settings.baseSpriteCount);
      const changed = JSON.stringify(listing.sprites) !== before;
      if (changed) projectStore.setSprites(listing.sprites);
      projectStore.resetSpriteSession(listing.dir);
      return changed
        ? ` The sprites of "${fileStem(previous)}" were reloaded from its file; sprite changes since its last save are lost.`
        : '';
    } catch (error) {
      console.error('[project] the open project could not be prepared again', error);
    }
  }
  const emptying = await closeWhole();
  if (emptying !== null) console.error('[project] the sprite workspace could not be emptied', emptying.error);
  return previous === null ? '' : ` "${fileStem(previous)}" was closed because its sprites could not be reloaded.`;
}

/**
 * Closes the project and shows the launch page whatever becomes of the working folder: a folder
 * left full is emptied by the next new or opened project, or at exit. Answers what stopped the
 * folder from being emptied, if anything did.
 */
async function closeWhole(): Promise<{ error: unknown } | null> {
  projectStore.clear();
  uiState.reset();
  let failure: { error: unknown } | null = null;
  try {
    const listing = await initSpriteWorkspace(null, 0);
    projectStore.resetSpriteSession(listing.dir);
  } catch (error) {
    failure = { error };
  }
  await goto('/');
  return failure;
}

export async function closeProject(): Promise<FileActionResult> {
  const blocked = outsideDesktop('close');
  if (blocked) return blocked;
  const emptying = await closeWhole();
  return emptying === null ? OK : failed(emptying.error);
}

export async function saveProject(): Promise<FileActionResult> {
  const blocked = outsideDesktop('save');
  if (blocked) return blocked;
  const path = projectStore.currentPath;
  if (path === null) return saveProjectAs();
  try {
    projectStore.stampSaveAuthorship();
    await writeProject(path);
    announcements.say(projectSaved);
    return OK;
  } catch (error) {
    return saveFailed(error);
  }
}

export async function saveProjectAs(): Promise<FileActionResult> {
  const blocked = outsideDesktop('save');
  if (blocked) return blocked;
  try {
    const path = await saveFileDialog({
      title: 'Save Project As',
      filters: [projectFileFilter],
      defaultPath: projectStore.currentPath ?? defaultProjectFileName
    });
    if (!path) return CANCELLED;
    projectStore.stampSaveAuthorship();
    await writeProject(path);
    projectStore.currentPath = path;
    recentProjects.add(path, titleOr(projectStore.data, path));
    announcements.say(projectSaved);
    return OK;
  } catch (error) {
    return saveFailed(error);
  }
}
