import type { DialogFilter } from '../shell/bridge';
import { admitDocument, admitImportSource, clampBaseSpriteCount } from '../document';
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
  return parsedWith(text, (parsed) => {
    clampBaseSpriteCount(parsed as ProjectDocument);
    return admitDocument(parsed);
  });
}

function parsedWith(text: string, admit: (parsed: unknown) => ProjectDocument): ProjectDocument {
  try {
    return admit(JSON.parse(text));
  } catch (error) {
    console.error('[project] project data failed to parse', error);
    throw new Error(NOT_A_PROJECT);
  }
}

/** Reads a project file's document; a rejection of the command passes through as it came. */
export async function readProjectFile(path: string): Promise<ProjectDocument> {
  return parseProjectText(await loadProjectCommand(path));
}

/**
 * Reads another project file for the egg import: as its file gave it, only made safe to read, so
 * the import itself finds and tells what the file lacks (see `admitImportSource`).
 */
export async function readImportSource(path: string): Promise<ProjectDocument> {
  return parsedWith(await loadProjectCommand(path), admitImportSource);
}
