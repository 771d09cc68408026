// What the frame's menus, shortcuts and start-up run in other parts of the program, in one place.
import { authorIdentity } from '../author/authorIdentity.svelte';
import { authorSettingsDialog } from '../author/authorSettingsDialog.svelte';
import {
  closeProject,
  fileActionLock,
  newProject,
  openProject,
  runFileAction,
  saveProject,
  saveProjectAs
} from '../files/fileActions.svelte';
export { startEggImport } from '../import/eggImportStarter';
import { redoWithSpriteCheck, undoWithSpriteCheck } from '../sprites/repair.svelte';

export const startNewProject = () => runFileAction(newProject);
export const startOpenProject = () => runFileAction(openProject);
export const startCloseProject = () => runFileAction(closeProject);
export const startSave = () => runFileAction(saveProject);
export const startSaveAs = () => runFileAction(saveProjectAs);

export function isFileActionRunning(): boolean {
  return fileActionLock.running;
}

export const showAuthorSettings = () => authorSettingsDialog.show();

// A step that brings back a sprite run past the pool end asks for the missing frames.
export const undoEdit = () => undoWithSpriteCheck();
export const redoEdit = () => redoWithSpriteCheck();

// The pieces below belong to parts of the program that have not been built yet: their rows are
// present and do nothing until then.
export const linkBinFile = () => {};
export const checkForUpdatesNow = () => {};

/** Start-up work of the root layout, started without waiting, before the window is shown. */
export function startBackgroundTasks(): void {
  void authorIdentity.init();
}
