// One typed wrapper per sprite command of the back end. A wrapper only calls the command; the
// callers hand every sprite list that comes back to `projectStore.setSprites`.

import type { SpriteInfo } from '../document/schema';
import { invoke } from '../shell/bridge';
import { appVersion } from '../shell/appInfo';

/** One sprite an operation could not change, with the user sentence of why (or null). */
export interface SpriteFailure {
  id: number;
  error: string | null;
}

export interface SpriteReport {
  sprites: SpriteInfo[];
  failed: SpriteFailure[];
}

/** What a folder import would take: ids of importable files, and the names it would skip. */
export interface FolderInspection {
  validIds: number[];
  badNames: string[];
  oversize: string[];
  tooLarge: string[];
}

export interface ExportReport {
  dir: string;
  exported: number;
  failed: SpriteFailure[];
}

export type SheetType = 'monster' | 'enemy' | 'egg' | 'background';

export function importSpriteFile(id: number, srcPath: string): Promise<SpriteInfo[]> {
  return invoke('import_sprite_file', { id, srcPath });
}

export function importSpriteFolder(srcDir: string): Promise<SpriteInfo[]> {
  return invoke('import_sprite_folder', { srcDir });
}

export function importSpriteSheet(srcPath: string, sheetType: SheetType, startId: number): Promise<SpriteInfo[]> {
  return invoke('import_sprite_sheet', { srcPath, sheetType, startId });
}

export function inspectSpriteFolder(srcDir: string): Promise<FolderInspection> {
  return invoke('inspect_sprite_folder', { srcDir });
}

export function exportSpritesToFolder(parentDir: string, folderName: string): Promise<ExportReport> {
  return invoke('export_sprites_to_folder', { parentDir, folderName });
}

export function addSpritePlaceholder(id: number): Promise<SpriteInfo[]> {
  return invoke('add_sprite_placeholder', { id });
}

export function addSpritePlaceholders(ids: number[]): Promise<SpriteReport> {
  return invoke('add_sprite_placeholders', { ids });
}

export function deleteSprites(ids: number[]): Promise<SpriteReport> {
  return invoke('delete_sprites', { ids });
}

export function clearSpriteWorkspace(baseCount: number): Promise<SpriteInfo[]> {
  return invoke('clear_sprite_workspace', { baseCount });
}

/** `base` and `sizeTable` are the firmware profile's offsets, already read as numbers. */
export function importSpritesFromBin(binPath: string, base: number, sizeTable: number, count: number): Promise<SpriteInfo[]> {
  return invoke('import_sprites_from_bin', { binPath, appVersion, base, sizeTable, count });
}

/** One sprite to copy from another project, from its id there to a new id here. */
export interface SpriteCopy {
  src: number;
  dest: number;
}

export function importSpritesFromNmbr(srcNmbrPath: string, mappings: SpriteCopy[]): Promise<SpriteInfo[]> {
  return invoke('import_sprites_from_nmbr', { srcNmbrPath, mappings });
}
