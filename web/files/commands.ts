import { commandErrorDetail, invoke } from '../shell/bridge';
import type { SpriteInfo } from '../document/schema';

/** The reply of init_sprite_workspace: the working folder and the sprites it now holds. */
export interface SpriteListing {
  dir: string;
  sprites: SpriteInfo[];
}

/** Writes the project file: the roster document and every sprite of the working folder. */
export function saveProjectCommand(path: string, projectJson: string): Promise<void> {
  return invoke<null>('save_project', { path, projectJson }).then(() => undefined);
}

/** The sprites that a refused save found damaged (files that are no readable PNG); empty otherwise. */
export function damagedSpriteIds(saveError: unknown): number[] {
  const ids = commandErrorDetail(saveError)?.damagedSpriteIds;
  return Array.isArray(ids) ? ids.filter((id): id is number => Number.isInteger(id)) : [];
}

/** The roster document's JSON text stored in a project file. */
export function loadProjectCommand(path: string): Promise<string> {
  return invoke<string>('load_project', { path });
}

/**
 * Empties the sprite working folder and fills it from a project file (or, with no file, leaves
 * the base slots as placeholders); answers the folder and its sprites.
 */
export function initSpriteWorkspace(nmbrPath: string | null, baseCount: number): Promise<SpriteListing> {
  return invoke<SpriteListing>('init_sprite_workspace', { nmbrPath, baseCount });
}
