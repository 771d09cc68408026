import type { DialogFilter } from '../shell/bridge';
import { clampBaseSpriteCount, migrateProject } from '../document/migrate';
import { renumberMonsters } from '../document/renumber';
import type { ProjectDocument } from '../document/schema';
import { loadProjectCommand } from './commands';

/** The one file type of the project dialogs. */
export const projectFileFilter: DialogFilter = { name: 'Nimbrel Project', extensions: ['nmbr'] };

export const defaultProjectFileName = 'project.nmbr';

export const NOT_A_PROJECT = 'That file is not a valid Nimbrel project.';

/**
 * The document of a project file's JSON text, its base sprite count clamped; not yet migrated
 * (the store does that on load). Text that is not a document fails with the user's sentence.
 */
export function parseProjectText(text: string): ProjectDocument {
  try {
    const document = JSON.parse(text) as ProjectDocument;
    clampBaseSpriteCount(document);
    return document;
  } catch (error) {
    console.error('[project] project data failed to parse', error);
    throw new Error(NOT_A_PROJECT);
  }
}

/**
 * Brings the document up to date in place, with the same migration and renumbering as the
 * store's load (the open flow then hands it over with `loadMigrated`), or fails with the user's
 * sentence when the store could not take it. Opening runs this before the working folder is touched, so that a
 * broken file never leaves the open project without its sprites. A document that fails is thrown
 * away, so a half-migrated one goes nowhere.
 */
export function checkLoadable(document: ProjectDocument): void {
  try {
    migrateProject(document);
    renumberMonsters(document);
  } catch (error) {
    console.error('[project] project data failed to parse', error);
    throw new Error(NOT_A_PROJECT);
  }
}

/** Reads a project file's document; a rejection of the command passes through as it came. */
export async function readProjectFile(path: string): Promise<ProjectDocument> {
  return parseProjectText(await loadProjectCommand(path));
}
