// Normalisation of a document read from a file. Documents carry no format version, so every
// step runs on every load and must leave an up-to-date document unchanged.

import { maxBaseSpriteCount } from './limits';
import { parseNumberText } from './readers';
import type { Credit, ProjectDocument } from './schema';

type Loose = Record<string, unknown>;

/** Runs right after parsing, before anything reads the base sprite count. */
export function clampBaseSpriteCount(document: ProjectDocument): void {
  const settings = (document as unknown as Loose).settings as Loose | undefined | null;
  if (!settings) return;
  const count = settings.baseSpriteCount;
  if (typeof count === 'number' && Number.isFinite(count) && count > maxBaseSpriteCount) {
    console.warn(`[project] baseSpriteCount ${count} clamped to ${maxBaseSpriteCount}`);
    settings.baseSpriteCount = maxBaseSpriteCount;
  }
}

/** The size table of early profiles pointed at the wrong place in the image. */
const staleSizeTable = 0x96c0;

/**
 * Brings a loaded document up to date in place and returns it. Throws when a part that the steps
 * need is missing or of the wrong type; the open flow reports that as a failed open.
 */
export function migrateProject(document: ProjectDocument): ProjectDocument {
  const doc = document as unknown as Loose;
  const meta = required(doc, 'meta', 'object') as Loose;
  const settings = required(doc, 'settings', 'object') as Loose;
  const firmwareProfile = required(doc, 'firmwareProfile', 'object') as Loose;
  const spritePack = required(firmwareProfile, 'spritePack', 'object') as Loose;
  const statCatalog = required(doc, 'statCatalog', 'list') as Loose[];
  const variables = required(doc, 'conditionVariables', 'list') as Loose[];
  const monsters = required(doc, 'monster', 'list') as Loose[];
  const eggs = required(doc, 'eggs', 'list') as Loose[];
  for (const monster of monsters) required(monster, 'evoLinks', 'list');

  renameFirst(statCatalog, 'key', 'evoTimer', 'Evolution Timer');
  renameFirst(statCatalog, 'key', 'healAmount', 'Heals Required');
  renameFirst(variables, 'id', 'battlesWon', 'Total Battles Won');
  renameFirst(variables, 'id', 'stageBattles', 'Battles (Current Evo Stage)');

  if (!variables.some((variable) => variable.id === 'trainings')) {
    variables.push({ id: 'trainings', name: 'Trainings', kind: 'number', hexId: 2098, min: 0, max: 64 });
  }

  for (const egg of eggs) delete egg.traitedSpriteId;

  if (!('defaultBackgroundId' in settings)) {
    const backgrounds = required(doc, 'backgrounds', 'list') as Loose[];
    const free = backgrounds.find((background) => background.unlockCondition === null);
    settings.defaultBackgroundId = free ? free.id : null;
  }

  const sizeTable = spritePack.sizeTable;
  if (typeof sizeTable !== 'string' && typeof sizeTable !== 'number') {
    throw new Error('firmwareProfile.spritePack.sizeTable is neither text nor a number');
  }
  if (parseNumberText(sizeTable) === staleSizeTable) spritePack.sizeTable = '0x7C000';

  migrateMeta(meta);

  for (const monster of monsters) {
    ensureAuthors(monster);
    for (const link of monster.evoLinks as Loose[]) ensureAuthors(link);
  }
  for (const egg of eggs) ensureAuthors(egg);
  return document;
}

function migrateMeta(meta: Loose): void {
  if (meta.authorNames === undefined || meta.authorNames === null) meta.authorNames = {};
  if (meta.editors === undefined || meta.editors === null) meta.editors = [];
  if (meta.credits === undefined || meta.credits === null) meta.credits = [];
  const credits = meta.credits as unknown[];
  for (let i = 0; i < credits.length; i++) {
    if (typeof credits[i] === 'string') credits[i] = { text: credits[i] as string, authorId: null } satisfies Credit;
  }
  const author = meta.author;
  if (typeof author === 'string' && author.trim() !== '') credits.push({ text: author, authorId: null });
  delete meta.author;
}

function ensureAuthors(record: Loose): void {
  if (record.authors === undefined || record.authors === null) record.authors = [];
}

function renameFirst(list: Loose[], idKey: string, id: string, name: string): void {
  const entry = list.find((item) => item?.[idKey] === id);
  if (entry) entry.name = name;
}

function required(owner: Loose, key: string, type: 'object' | 'list'): unknown {
  const value = owner?.[key];
  const ok = type === 'list' ? Array.isArray(value) : typeof value === 'object' && value !== null && !Array.isArray(value);
  if (!ok) throw new Error(`project document has no ${type} "${key}"`);
  return value;
}
