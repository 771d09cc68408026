import type { DialogFilter } from '../shell/bridge';
import { admitDocument, clampBaseSpriteCount } from '../document';
import type { ProjectDocument } from '../document/schema';
import { loadProjectCommand } from './commands';

/** The one file type of the project dialogs. */
export const projectFileFilter: DialogFilter = { name: 'Nimbrel Project', extensions: ['nmbr'] };

export const defaultProjectFileName = 'project.nmbr';

export const NOT_A_PROJECT = 'That file is not a valid Nimbrel project.';

/**
 * The document of a project file's JSON text, its base sprite count clamped, brought up to date
 * and checked by the document's gate, so that the page only ever meets a sound document. Text
 * that is not such a document fails with the user's sentence and leaves nothing behind.
 */
export function parseProjectText(text: string): ProjectDocument {
  try {
    const parsed: unknown = JSON.parse(text);
    clampBaseSpriteCount(parsed as ProjectDocument);
    return admitDocument(parsed);
  } catch (error) {
    console.error('[project] project data failed to parse', error);
    throw new Error(NOT_A_PROJECT);
  }
}

/** Reads a project file's document; a rejection of the command passes through as it came. */
export async function readProjectFile(path: string): Promise<ProjectDocument> {
  return parseProjectText(await loadProjectCommand(path));
}
