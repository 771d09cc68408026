// The one gate for a document that comes in from a project file, for opening it and for importing
// eggs from it alike. Anyone can write a project file, so nothing of one reaches the page before
// it has been brought up to date and checked against the document's rules. Ids that stray from
// their positions and references that lead nowhere are mended the way the program's own
// renumbering mends them after a move, values outside their ranges the way the editors would
// (valueRepairs.ts); every other kind of damage refuses the whole document.

import { backgroundCap, battleCap, eggCap, enemyStage, lastSpriteIdCeiling, maxBaseSpriteCount, monsterCap, questStageCap } from './limits';
import { migrateProject } from './migrate';
import { renumberBackgrounds, renumberEggs, renumberMonsters, renumberQuestStages } from './renumber';
import type { ProjectDocument } from './schema';
import { mendValues } from './valueRepairs';
import { spriteIdKey, stageKey } from './catalogs';
import { newMonsterColor } from './factories';
import { questBeatenMax } from './readers';
import { conditionOps, isColorText, isPlainObject, isWholeIn, ownValue } from './values';

/** Why a document was refused, for the console; the user is told only that the file is not valid. */
export class RefusedDocument extends Error {
  /** Where in the document, outermost first; filled in on the way out, so a sound document costs no paths. */
  readonly path: (string | number)[] = [];

  override get message(): string {
    return this.path.length === 0 ? this.reason : `${this.path.join('.')}: ${this.reason}`;
  }

  constructor(readonly reason: string) {
    super(reason);
  }
}

function refuse(reason: string): never {
  throw new RefusedDocument(reason);
}

/** Names the part whose check failed; checks call it from their catch, so a sound part pays nothing. */
function within(key: string | number, error: unknown): never {
  if (error instanceof RefusedDocument) error.path.unshift(key);
  throw error;
}

/**
 * The document, migrated and with every id equal to its position, or a `RefusedDocument`. Takes
 * the parsed JSON as it came (the base sprite count already clamped) and changes it in place. What
 * passes saves and reopens as the same document, so a user's own save never makes a file that the
 * program refuses.
 */
export function admitDocument(raw: unknown): ProjectDocument {
  if (!isPlainObject(raw)) refuse('the document is not an object');
  refuseUnsafeValues(raw);
  // A default the file did not choose is worked out again once the ids are mended (see `mendValues`).
  const defaultChosen = isPlainObject(raw.settings) && Object.hasOwn(raw.settings, 'defaultBackgroundId');
  try {
    migrateProject(raw as unknown as ProjectDocument);
  } catch (error) {
    refuse(error instanceof Error ? error.message : 'the migration failed');
  }
  checkDocument(raw);
  const document = raw as unknown as ProjectDocument;
  // The stored list is never trusted: the open replaces it with the working folder's.
  if (!isSpriteList(document.sprites)) document.sprites = [];
  renumberMonsters(document);
  renumberEggs(document);
  renumberBackgrounds(document);
  renumberQuestStages(document, questBeatenMax(document.questStages.length));
  mendValues(document, !defaultChosen);
  // The repairs keep each other's rules, so a second round finds nothing left to mend.
  if (mendValues(document, false) > 0) refuse('breaks a rule that its repairs do not mend');
  return document;
}

/**
 * The deepest a value may lie below the document's root. The roster's own records reach ten
 * levels; keys the program does not know are kept and copied by every undo step, and a copy that
 * walks a crafted depth would exhaust the stack at every edit and save.
 */
export const maxNestingDepth = 64;

/**
 * JSON reads a number too large for a double as Infinity, which saving writes as null. A key
 * "__proto__" is an own key once parsed, but the plain copies of the page would set a prototype
 * with it and the next save would drop it: it is refused rather than kept half-way.
 */
function refuseUnsafeValues(root: unknown): void {
  // A loop, not recursion: the depth of a crafted file must not decide whether the check ends.
  // Only objects and lists wait their turn, and no list of values is made: the walk meets every
  // value of a document that may hold a hundred thousand.
  const pending: object[] = [];
  const depths: number[] = [];
  const meet = (value: unknown, depth: number) => {
    if (typeof value === 'number') {
      if (!Number.isFinite(value)) refuse('a number is out of range');
    } else if (typeof value === 'object' && value !== null) {
      if (depth > maxNestingDepth) refuse(`values are nested more than ${maxNestingDepth} levels deep`);
      pending.push(value);
      depths.push(depth);
    }
  };
  meet(root, 0);
  while (pending.length > 0) {
    const value = pending.pop() as Record<string, unknown>;
    const depth = depths.pop()! + 1;
    if (Array.isArray(value)) {
      for (let i = 0; i < value.length; i++) meet(value[i], depth);
    } else {
      for (const key in value) {
        if (!Object.hasOwn(value, key)) continue;
        if (key === prototypeKey) refuse('a key is named __proto__');
        meet(value[key], depth);
      }
    }
  }
}

const prototypeKey = '__proto__';

type Check = (value: unknown) => void;

const text: Check = (value) => {
  if (typeof value !== 'string') refuse('not text');
};
const number: Check = (value) => {
  if (typeof value !== 'number') refuse('not a number');
};
const boolean: Check = (value) => {
  if (typeof value !== 'boolean') refuse('not true or false');
};
const textOrNumber: Check = (value) => {
  if (typeof value !== 'string' && typeof value !== 'number') refuse('neither text nor a number');
};
const anything: Check = () => {};
/** Bounds and option values: the editors keep values between them, so they must be whole themselves. */
const wholeNumber: Check = (value) => {
  if (!isWholeIn(value)) refuse('not a whole number');
};

function whole(min: number, max?: number): Check {
  return (value) => {
    if (!isWholeIn(value, min, max)) refuse(`not a whole number from ${min}${max === undefined ? '' : ` to ${max}`}`);
  };
}

function orNull(check: Check): Check {
  return (value) => {
    if (value !== null) check(value);
  };
}

function oneOf(...values: unknown[]): Check {
  return (value) => {
    if (!values.includes(value)) refuse(`none of ${values.join(', ')}`);
  };
}

function list(item: Check, cap = Infinity): Check {
  return (value) => {
    if (!Array.isArray(value)) refuse('not a list');
    if (value.length > cap) refuse(`more than ${cap} entries`);
    for (let i = 0; i < value.length; i++) {
      try {
        item(value[i]);
      } catch (error) {
        within(i, error);
      }
    }
  };
}

function map(item: Check): Check {
  return (value) => {
    if (!isPlainObject(value)) refuse('not an object');
    for (const key in value) {
      if (!Object.hasOwn(value, key)) continue;
      try {
        item(value[key]);
      } catch (error) {
        within(key, error);
      }
    }
  };
}

/** Required keys must be there with their type; optional ones only when present. Unknown keys stay. */
function record(required: Record<string, Check>, optional: Record<string, Check> = {}): Check {
  const requiredChecks = Object.entries(required);
  const optionalChecks = Object.entries(optional);
  return (value) => {
    if (!isPlainObject(value)) refuse('not an object');
    for (const [key, check] of requiredChecks) {
      try {
        check(ownValue(value, key));
      } catch (error) {
        within(key, error);
      }
    }
    for (const [key, check] of optionalChecks) {
      if (!Object.hasOwn(value, key)) continue;
      try {
        check(value[key]);
      } catch (error) {
        within(key, error);
      }
    }
  };
}

/** Lists that the page draws keyed by one field must not repeat it. */
function uniqueBy(key: string, check: Check): Check {
  return (value) => {
    check(value);
    const seen = new Set<unknown>();
    for (const entry of value as Record<string, unknown>[]) {
      if (seen.has(entry[key])) refuse(`repeats the ${key} ${String(entry[key])}`);
      seen.add(entry[key]);
    }
  };
}

const id = whole(0);
const reference = orNull(whole(0));
const spriteId = orNull(whole(0, lastSpriteIdCeiling));
const authors = list(text);

const raisedUnlock = record({ type: anything, value: reference });
const countedUnlock = record({ type: anything, value: number });
const unlockCondition = orNull((value) => {
  const type = isPlainObject(value) ? ownValue(value, 'type') : undefined;
  if (type === 'monsterRaised') raisedUnlock(value);
  else if (type === 'connectionBattles' || type === 'questBeaten') countedUnlock(value);
  else refuse('not an unlock condition');
});

const condition = record({ variableId: text, op: oneOf(...conditionOps), value: number });
const conditionSet = record({ conditions: list(condition) }, { name: text });
const evoLink = record({ targetId: id, conditionSets: list(conditionSet), authors });

const statDefFields = record(
  {
    key: (value) => {
      text(value);
      // The key becomes a key of every new monster's stats.
      if (value === prototypeKey) refuse('names __proto__');
    }
  },
  {
    name: text,
    kind: oneOf('sprite', 'enum', 'number', 'attackId'),
    order: number,
    min: wholeNumber,
    max: wholeNumber,
    default: orNull(wholeNumber),
    frames: number,
    enemyStat: boolean,
    options: list(record({ value: wholeNumber, label: text }, { hidden: boolean }))
  }
);

/**
 * The editors clamp a value between its bounds and start new monsters at the default: bounds the
 * wrong way round, or a default outside them, would make values that the next open changes.
 */
function orderedBounds(check: Check): Check {
  return (value) => {
    check(value);
    // Only numbers are compared: a bound on a list or a stat is an object, and comparing one
    // would run whatever a crafted file makes of its conversion to a number.
    const { min, max, default: start } = value as { min?: unknown; max?: unknown; default?: unknown };
    const below = (a: unknown, b: unknown) => typeof a === 'number' && typeof b === 'number' && a < b;
    if (below(max, min)) refuse('has a lower bound above its upper bound');
    if (below(start, min) || below(max, start)) refuse('has a default outside its bounds');
  };
}

const statDef = orderedBounds(statDefFields);

const conditionVariable = orderedBounds(record(
  {
    id: text,
    name: text,
    kind: oneOf('number', 'background', 'boolean'),
    min: wholeNumber,
    max: (value) => {
      if (typeof value === 'number') return wholeNumber(value);
      // A bound is read by its one key, and the page copies it whole: another key has no meaning.
      if (!isPlainObject(value) || Object.keys(value).length !== 1) refuse('is neither a number nor a bound of one key');
      if (Object.hasOwn(value, 'bound')) {
        if (value.bound !== 'questStages') refuse('not a bound');
      } else if (typeof ownValue(value, 'stat') !== 'string') refuse('not a bound');
    }
  },
  { hexId: number, flag: number }
));

/** A monster's stats: numbers or null, the sprite stats sprite ids. */
function stats(spriteStats: ReadonlySet<string>): Check {
  const statValue = orNull(number);
  // One look at each value the monster holds: the work follows the document, not its catalog times its monsters.
  return (value) => {
    if (!isPlainObject(value)) refuse('not an object');
    for (const key in value) {
      if (!Object.hasOwn(value, key)) continue;
      try {
        (spriteStats.has(key) ? spriteId : statValue)(value[key]);
      } catch (error) {
        within(key, error);
      }
    }
  };
}

const egg = record({
  id,
  name: text,
  baseSpriteId: spriteId,
  hatchMonsterId: reference,
  unlockCondition,
  authors
});

const background = record({
  id,
  name: text,
  mode: oneOf('static', 'timeShifted'),
  spriteId,
  unlockCondition
});

const questStage = record({
  id,
  backgroundId: reference,
  timeOfDay: orNull(oneOf('day', 'twilight', 'night')),
  battles: list(record({ monsterId: reference, power: number }), battleCap)
});

const meta = record({
  rosterTitle: text,
  version: text,
  authorNames: map(text),
  editors: authors,
  credits: list(record({ text, authorId: orNull(text) }))
});

const documentParts = record({
  meta,
  settings: record({ baseSpriteCount: whole(0, maxBaseSpriteCount), defaultBackgroundId: reference }),
  firmwareProfile: record({ spritePack: record({ base: textOrNumber, sizeTable: textOrNumber, count: number }) }),
  statCatalog: uniqueBy('key', list(statDef)),
  eggs: list(egg, eggCap),
  backgrounds: list(background, backgroundCap),
  questStages: list(questStage, questStageCap),
  conditionVariables: uniqueBy('id', list(conditionVariable))
});

/**
 * The enemy-only switch sets the stage to 7 and back to 0, whatever the catalog: a stage stat that
 * the open keeps within bounds must take both, or the switch would write what the next open changes.
 */
function refuseNarrowStage(statCatalog: Record<string, unknown>[]): void {
  const position = statCatalog.findIndex((def) => def.key === stageKey);
  const def = statCatalog[position];
  if (def === undefined || def.kind === 'enum' || def.kind === 'sprite') return;
  if ([0, enemyStage].every((stage) => isWholeIn(stage, def.min as number | undefined, def.max as number | undefined))) return;
  const error = new RefusedDocument(`has a stage stat that cannot hold the stages 0 and ${enemyStage}`);
  error.path.push('statCatalog', position);
  throw error;
}

function checkDocument(raw: Record<string, unknown>): void {
  documentParts(raw);
  refuseNarrowStage(raw.statCatalog as Record<string, unknown>[]);
  const statKeys = new Set((raw.statCatalog as Record<string, unknown>[]).map((def) => def.key));
  (raw.conditionVariables as Record<string, unknown>[]).forEach((variable, position) => {
    const max = variable.max;
    // A bound on a stat the catalog lacks names nothing, like a reference to a missing record.
    if (isPlainObject(max) && Object.hasOwn(max, 'stat') && !statKeys.has(max.stat)) {
      const error = new RefusedDocument('is bounded by a stat that is not in the catalog');
      error.path.push('conditionVariables', position);
      throw error;
    }
  });
  // A sprite field holds the first id of a run, so a sprite stat must be a sprite id like any other;
  // the page reads the monster's own sprite stat as one whatever the catalog says.
  const spriteStats = new Set([spriteIdKey]);
  for (const def of raw.statCatalog as Record<string, unknown>[]) if (def.kind === 'sprite') spriteStats.add(def.key as string);
  const monster = record({
    id,
    name: text,
    color: anything,
    enemyOnly: boolean,
    stats: stats(spriteStats),
    evoLinks: list(evoLink),
    defaultEvolutionId: reference,
    authors
  });
  try {
    list(monster, monsterCap)(raw.monster);
  } catch (error) {
    within('monster', error);
  }
  (raw.monster as Record<string, unknown>[]).forEach((monster, position) => (monster.color = fittedColor(monster.color, position)));
}

/**
 * A colour is pasted into style text, so only the form the colour editor writes is kept: the
 * same colour in capitals is that colour, anything else becomes the colour a new monster at that
 * place would get (with its middle saturation and lightness, so the same file opens the same).
 */
function fittedColor(color: unknown, position: number): string {
  if (typeof color === 'string' && isColorText(color.toLowerCase())) return color.toLowerCase();
  return newMonsterColor(position, () => 0.5);
}

/**
 * The other project of an egg import, as its file gave it. The import reads only its eggs, the
 * monsters of their trees and the backgrounds' names, tests each field it copies, and tells in its
 * summary what it could not take (a monster or background the file lacks): so nothing here is
 * mended but the eggs' ids, which the picker shows and chooses by, and refused is only what cannot
 * be read safely: a part the import reads in the wrong shape, past its cap or out of range.
 * Lists besides the eggs and the monsters count as empty when they are missing, and records keep
 * the form of old files (an authors list may be missing).
 */
export function admitImportSource(raw: unknown): ProjectDocument {
  if (!isPlainObject(raw)) refuse('the document is not an object');
  refuseUnsafeValues(raw);
  importSourceParts(raw);
  const eggs = raw.eggs as Record<string, unknown>[];
  // Nothing refers to an egg by id.
  eggs.forEach((egg, position) => (egg.id = position));
  return raw as unknown as ProjectDocument;
}

const sourceAuthors = orNull(authors);
/** A value the import words or replaces when it cannot use it, but never reads into. */
const scalar: Check = (value) => {
  if (typeof value === 'object' && value !== null) refuse('not a plain value');
};
// The import turns an unknown operator into "=", and an unknown unlock type into none.
const sourceConditionSet = record({ conditions: list(record({ variableId: text, op: scalar, value: number })) }, { name: text });
const sourceUnlock = orNull(record({ type: scalar, value: scalar }));
const importSourceParts = record(
  {
    eggs: list(
      record({ id, name: text, baseSpriteId: spriteId, hatchMonsterId: reference, unlockCondition: sourceUnlock }, { authors: sourceAuthors }),
      eggCap
    ),
    monster: list(
      record(
        {
          id,
          name: text,
          enemyOnly: boolean,
          stats: stats(new Set([spriteIdKey])),
          evoLinks: list(record({ targetId: id, conditionSets: list(sourceConditionSet) }, { authors: sourceAuthors })),
          defaultEvolutionId: reference
        },
        { authors: sourceAuthors }
      ),
      monsterCap
    )
  },
  { backgrounds: list(record({ id, name: text })) }
);

function isSpriteList(value: unknown): boolean {
  return (
    Array.isArray(value) &&
    value.every(
      (sprite) =>
        isPlainObject(sprite) &&
        isWholeIn(ownValue(sprite, 'id'), 0, lastSpriteIdCeiling) &&
        isWholeIn(ownValue(sprite, 'width'), 1) &&
        isWholeIn(ownValue(sprite, 'height'), 1)
    )
  );
}
