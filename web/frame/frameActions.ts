// What the frame's menus, shortcuts and start-up run in other parts of the program, in one place.
import { authorIdentity } from '../author/authorIdentity.svelte';
import { authorSettingsDialog } from '../author/authorSettingsDialog.svelte';
import { checkForUpdatesAtStartup } from '../firmware/updateCheck.svelte';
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

export { linkBinFile } from '../firmware/linkedBin.svelte';
export { checkForUpdatesNow } from '../firmware/updateCheck.svelte';

/** Start-up work of the root layout, started without waiting, before the window is shown. */
export function startBackgroundTasks(): void {
  void checkForUpdatesAtStartup();
  void authorIdentity.init();
}
