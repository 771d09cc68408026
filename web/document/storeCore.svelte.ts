// State, derived figures, lifecycle and authorship of the project store. The editing operations
// build on this in projectStore.svelte.ts; the undo history is its own class (history.ts).
//
// The document is plain data held outside Svelte's deep proxies: the history copies from it on
// every step, and doing that through proxies costs thirty times more. Only the store's own
// operations change it, each ending in one `commit`; every commit, undo and redo hands out a
// fresh tree, built anew from the step's snapshot wherever it changed, so that readers (lists over
// records included) see changed records as new objects and redraw. Monsters, the objects within
// them and top-level parts (eggs, quest stages, catalogs...) that did not change stay the same
// objects, so a step costs what it changed, not what the roster holds, and readers of what did
// not change do no work. Code that holds a record across a store change must look it up again.

import { untrack } from 'svelte';
import { removeAuthor, stampAuthor, stampSave, syncAuthorName, type AuthorSource } from './authorship';
import { commitKeys, type CommitKey } from './commitKeys';
import { createProject } from './factories';
import { History } from './history';
import { emptySpriteWords, eggCap, backgroundCap, questStageCap, spriteMemoryWords } from './limits';
import { admitDocument } from './admit';
import type { Monster, Egg, Background, QuestStage, ProjectDocument, PublicAuthorId, SpriteInfo } from './schema';
import {
  restoreSnapshot,
  sameSnapshot,
  snapshotText,
  spritesText,
  takeSnapshot,
  takeSnapshotOfMonster,
  takeSnapshotOfRenewed,
  type MonsterOrigins,
  type Snapshot
} from './snapshot';
import type { BrokenSpriteRun } from './spriteRuns';
import { brokenRuns } from './spriteOwnership';

export type { AuthorSource } from './authorship';

/** What an operation knows of its change to the monster list (see `commit`). */
export type MonsterChange = Monster | MonsterOrigins;

export interface ProjectStoreOptions {
  /** Milliseconds for coalescing, which only looks at differences: a monotonic clock, so that a
   *  change of the system time cannot join or split steps. */
  now?: () => number;
  /** Uniform random numbers in [0, 1), for the colours of new monsters. */
  random?: () => number;
}

/** A document text on its way to the project file, and what the dirty check compares of it. */
export interface SaveText {
  json: string;
  snapshot: Snapshot;
  spritesText: string;
}

export class ProjectStoreCore {
  readonly #now: () => number;
  protected readonly random: () => number;

  #data: ProjectDocument = $state.raw(createProject());
  /** The document's sprite list, apart, so that the sprite figures are not worked out again at every edit. */
  #spriteList: SpriteInfo[] = $state.raw(this.#data.sprites);

  #dirty = $state(false);
  #spriteWorkspaceDir = $state('');
  #spriteRev = $state(0);
  /** Path of the project file; the save-as flow sets it to the new path. */
  currentPath = $state<string | null>(null);

  /** Null while the document put in place has no first step yet (see `#replaceDocument`). */
  #steps: History<Snapshot> | null;
  #undoDepth = $state(0);
  #redoDepth = $state(0);
  /** Null until the first step of a document put in place is taken, which is then the saved state. */
  #savedSnapshot: Snapshot | null;
  #savedSpritesText: string;
  #spritesTextCache: { list: readonly SpriteInfo[] | undefined; text: string } | null = null;

  #creditRemoved = false;
  #author: AuthorSource | null = null;
  #generation = $state(0);

  constructor(options: ProjectStoreOptions = {}) {
    this.#now = options.now ?? (() => performance.now());
    this.random = options.random ?? Math.random;
    this.#steps = new History(takeSnapshot(this.#data));
    this.#savedSnapshot = this.#steps.current;
    this.#savedSpritesText = this.#currentSpritesText();
  }

  // ---- state ----

  /** The history, with the first step of the document in place taken before anything uses it. */
  get #history(): History<Snapshot> {
    return this.#takeFirstStep();
  }

  /**
   * A first step that fails to be taken stays due, so the document is never paired with a step of
   * another (a save would write that one's text to this one's path): whatever needs it fails too.
   */
  #takeFirstStep(): History<Snapshot> {
    if (this.#steps !== null) return this.#steps;
    const steps = new History(takeSnapshot(this.#data));
    this.#steps = steps;
    this.#savedSnapshot ??= steps.current;
    // Until then an edit would wait for the copy: the benchmarks read when the page is ready.
    performance.mark('project:first-step');
    return steps;
  }

  get data(): ProjectDocument {
    return this.#data;
  }

  #setData(doc: ProjectDocument): void {
    this.#data = doc;
    this.#spriteList = doc.sprites;
  }

  /** A fresh tree of the current step, carrying the current sprite list; `basis` is what readers last saw. */
  #renewData(basis: Snapshot, monstersRenewed = false): void {
    this.#setData(restoreSnapshot(this.#history.current, basis, this.#data, monstersRenewed));
  }

  get dirty(): boolean {
    return this.#dirty;
  }

  get spriteWorkspaceDir(): string {
    return this.#spriteWorkspaceDir;
  }

  get spriteRev(): number {
    return this.#spriteRev;
  }

  /** Counts the documents put in place (new, opened, closed): views that belong to one start anew. */
  get generation(): number {
    return this.#generation;
  }

  // ---- derived ----

  readonly spritesById: ReadonlyMap<number, SpriteInfo> = $derived(
    new Map((this.#spriteList ?? []).map((sprite) => [sprite.id, sprite]))
  );

  // Each part as its own value: a step keeps the parts it did not change, so lookups in them are
  // not worked out again on an edit elsewhere.
  readonly #monsters = $derived(this.data.monster);
  readonly #eggs = $derived(this.data.eggs);
  readonly #backgrounds = $derived(this.data.backgrounds);
  readonly #questStages = $derived(this.data.questStages);

  /**
   * Built once per step, so that views looking up many monsters (a quest gallery looks up every
   * battle's) do not each search the list. The first record of an id wins, as in `getMonster`.
   */
  readonly monstersById: ReadonlyMap<number, Monster> = $derived.by(() => {
    const byId = new Map<number, Monster>();
    for (const monster of this.#monsters) if (!byId.has(monster.id)) byId.set(monster.id, monster);
    return byId;
  });

  /** What the pool figures need from the sprite list, so a plain edit does not walk it again. */
  readonly #spriteTotals = $derived.by(() => {
    let highestId = -1;
    let words = 0;
    for (const sprite of this.spritesById.values()) {
      if (sprite.id > highestId) highestId = sprite.id;
      words += sprite.width * sprite.height + 2;
    }
    return { highestId, words, count: this.spritesById.size };
  });

  readonly canUndo = $derived(this.#undoDepth > 0);
  readonly canRedo = $derived(this.#redoDepth > 0);
  readonly monsterCount = $derived(this.#monsters.length);
  readonly eggCount = $derived(this.#eggs.length);
  readonly backgroundCount = $derived(this.#backgrounds.length);
  readonly questStageCount = $derived(this.#questStages.length);
  readonly spriteCount = $derived(this.#spriteList?.length ?? 0);

  /** The last id of the sprite pool, which runs without gaps from 0. */
  readonly maxSpriteId = $derived.by(() => {
    const base = this.data.settings.baseSpriteCount;
    return Math.max((Number.isFinite(base) ? base : 0) - 1, this.#spriteTotals.highestId);
  });

  /** Ids of the pool without a sprite count as empty placeholders. */
  readonly spriteWordsUsed = $derived.by(() => {
    const totals = this.#spriteTotals;
    return totals.words + emptySpriteWords * (this.maxSpriteId + 1 - totals.count);
  });
  readonly spriteWordsFree = $derived(spriteMemoryWords - this.spriteWordsUsed);
  readonly spriteUsagePercent = $derived((this.spriteWordsUsed / spriteMemoryWords) * 100);
  readonly spriteOverBudget = $derived(this.spriteWordsUsed > spriteMemoryWords);

  /** Records whose sprite runs pass the end of the pool. */
  readonly brokenSpriteRuns: readonly BrokenSpriteRun[] = $derived(brokenRuns(this.data, this.maxSpriteId));

  readonly atEggCap = $derived(this.eggCount >= eggCap);
  readonly atBackgroundCap = $derived(this.backgroundCount >= backgroundCap);
  readonly atQuestStageCap = $derived(this.questStageCount >= questStageCap);

  getMonster(id: number): Monster | undefined {
    return this.monstersById.get(id);
  }

  getEgg(id: number): Egg | undefined {
    return this.#eggs.find((record) => record.id === id);
  }

  getBackground(id: number): Background | undefined {
    return this.#backgrounds.find((record) => record.id === id);
  }

  getQuestStage(id: number): QuestStage | undefined {
    return this.#questStages.find((record) => record.id === id);
  }

  // ---- history ----

  /**
   * Records the change that the calling operation has just made to the document as one undo
   * step, or joins the last one. Only the store's operations change the document, and each ends
   * in exactly one commit. What the operation knows of its change to the monster list saves work:
   * a monster, when it changed no monster but that one and, outside the list, nothing but the
   * metadata (where authors are named), so that nothing else is compared again; the monsters' origins, when it replaced every monster it
   * changed by a new record, new down to what changed within, instead of changing one in place,
   * so that the step compares nothing it did not replace and keeps the records as they are.
   * `late` joins the last step of the same key however long ago it was (see `History.record`).
   */
  protected commit(key: CommitKey | null = null, monsters?: MonsterChange, late = false): void {
    const before = this.#history.current;
    const renewed = monsters !== undefined && 'earlier' in monsters;
    const snapshot =
      monsters === undefined
        ? takeSnapshot(this.#data, before)
        : 'earlier' in monsters
          ? takeSnapshotOfRenewed(this.#data, before, monsters)
          : takeSnapshotOfMonster(this.#data, before, monsters);
    this.#history.record(snapshot, key, this.#now(), late);
    // Steps that join the last one are compared too: typing quickly back to the saved text, or
    // undoing the typing inside the field, leaves nothing to save.
    this.#dirty = this.#differsFromSaved(snapshot);
    this.#syncDepths();
    this.#renewData(before, renewed);
  }

  undo(): void {
    const present = this.#presentSnapshot();
    this.#showStep(this.#history.undo(present), present);
  }

  redo(): void {
    const present = this.#presentSnapshot();
    this.#showStep(this.#history.redo(present), present);
  }

  /** Takes back the last step, leaving no redo, when the flow that made it could not be finished. */
  withdrawStep(): void {
    const present = this.#presentSnapshot();
    this.#showStep(this.#history.withdraw(), present);
  }

  /** The document as it stands, changes never recorded included. */
  #presentSnapshot(): Snapshot {
    return takeSnapshot(this.#data, this.#history.current);
  }

  #showStep(snapshot: Snapshot | undefined, present: Snapshot): void {
    if (snapshot === undefined) return;
    this.#renewData(present);
    this.#dirty = this.#differsFromSaved(snapshot);
    this.#syncDepths();
  }

  /**
   * The saved state is the text that went to the project file. A save takes time: pass what
   * `saveText` gave for the text that was sent, so that edits made while it was under way still
   * count as unsaved. Without it, the document as it stands now counts as saved.
   */
  markSaved(sent?: SaveText): void {
    if (sent === undefined) {
      this.#savedSnapshot = this.#presentSnapshot();
      this.#savedSpritesText = this.#currentSpritesText();
      this.#dirty = false;
      return;
    }
    this.#savedSnapshot = sent.snapshot;
    this.#savedSpritesText = sent.spritesText;
    this.#dirty = this.#differsFromSaved(this.#history.current);
  }

  /** The compact JSON text of the document, as the save flows send it to the back end. */
  serialize(): string {
    return JSON.stringify(this.#data);
  }

  /**
   * The text a save sends, with the parts the dirty check compares. Every change ends in a commit
   * (or an amend), so the history's current step is the document's snapshot as it stands: the
   * check needs neither a parse of the sent text nor a second serialisation.
   */
  saveText(): SaveText {
    const snapshot = this.#history.current;
    const sprites = this.#currentSpritesText();
    // The snapshot already holds every part's text; only a document without a sprite list (the
    // snapshot would then name it where the document has no key) is serialised anew.
    const json = Array.isArray(this.#data.sprites) ? snapshotText(snapshot, sprites) : this.serialize();
    return { json, snapshot, spritesText: sprites };
  }

  #differsFromSaved(snapshot: Snapshot): boolean {
    const saved = this.#savedSnapshot ?? this.#history.current;
    return !sameSnapshot(snapshot, saved) || this.#currentSpritesText() !== this.#savedSpritesText;
  }

  /** Sprite lists are replaced whole, never changed in place, so one text per list suffices. */
  #currentSpritesText(): string {
    const list = this.#data.sprites;
    if (this.#spritesTextCache?.list !== list) this.#spritesTextCache = { list, text: spritesText(list) };
    return this.#spritesTextCache.text;
  }

  /** A document without its first step has no steps to undo or redo. */
  #syncDepths(): void {
    this.#undoDepth = this.#steps?.undoDepth ?? 0;
    this.#redoDepth = this.#steps?.redoDepth ?? 0;
  }

  /** Everything a document put in place replaces, so that a failed replacement can be taken back whole. */
  #placed(): PlacedDocument {
    return {
      data: this.#data,
      path: this.currentPath,
      steps: this.#steps,
      savedSnapshot: this.#savedSnapshot,
      savedSpritesText: this.#savedSpritesText,
      dirty: this.#dirty,
      creditRemoved: this.#creditRemoved
    };
  }

  #place(placed: PlacedDocument): void {
    this.#setData(placed.data);
    this.currentPath = placed.path;
    this.#steps = placed.steps;
    this.#savedSnapshot = placed.savedSnapshot;
    this.#savedSpritesText = placed.savedSpritesText;
    this.#dirty = placed.dirty;
    this.#creditRemoved = placed.creditRemoved;
    this.#syncDepths();
  }

  /**
   * All or nothing: what the new document needs is worked out first, and when its figures cannot
   * be worked out, the previous document, path, history and dirty flag are put back as they were.
   * The first step copies every monster, which for a big roster held the editor's first frame up:
   * it is taken after that frame is painted, or at once when anything needs the history or
   * changes the document before then (every change goes through `doc` or the history).
   */
  #replaceDocument(doc: ProjectDocument, path: string | null): void {
    const savedSpritesText = spritesText(doc.sprites);
    this.#spritesTextCache = { list: doc.sprites, text: savedSpritesText };
    const previous = this.#placed();
    this.#place({ data: doc, path, steps: null, savedSnapshot: null, savedSpritesText, dirty: false, creditRemoved: false });
    try {
      this.#settleFigures();
    } catch (error) {
      this.#place(previous);
      throw error;
    }
    const generation = ++this.#generation;
    afterNextPaint(() => {
      if (this.#generation === generation) this.#takeFirstStepLate();
    });
  }

  /** Whatever stops the first step now stops again, where the user acts, when the step is needed. */
  #takeFirstStepLate(): void {
    try {
      this.#takeFirstStep();
    } catch (error) {
      console.error('[project] the first undo step could not be taken', error);
    }
  }

  /**
   * A figure that no view reads any more keeps its last value until read again: worked out anew
   * for the document just put in place, none of them keeps the previous project's records alive.
   */
  #settleFigures(): void {
    untrack(() => [this.monstersById, this.brokenSpriteRuns, this.spriteWordsUsed]);
  }

  // ---- lifecycle ----

  /**
   * Takes a parsed document that the file reader has clamped and whose sprite list is the
   * working folder's. Throws, changing nothing, when the document's gate refuses it.
   */
  load(document: ProjectDocument, path: string | null): void {
    this.loadAdmitted(admitDocument(document), path);
  }

  /** `load` of a document that has already passed the gate (the open flow checks it that way first). */
  loadAdmitted(document: ProjectDocument, path: string | null): void {
    this.#replaceDocument(document, path);
  }

  /** A new document for the new-project flow. */
  reset(path: string | null): void {
    this.#replaceDocument(createProject(), path);
  }

  /** A new document and no project, for the close-project flow. */
  clear(): void {
    this.#replaceDocument(createProject(), null);
  }

  /**
   * After every `init_sprite_workspace`: the time of day as revision differs from every revision
   * of earlier sessions, so no image of another project is taken from the web view's cache.
   */
  resetSpriteSession(dir: string): void {
    this.#spriteWorkspaceDir = dir;
    this.#spriteRev = Date.now();
  }

  /**
   * Takes the working folder's list; sprite files are outside the history, so no step. The records
   * stay the same objects, so only what reads the sprites is worked out again, not every view of
   * the records.
   */
  setSprites(list: SpriteInfo[]): void {
    this.#data.sprites = list;
    this.#spriteList = list;
    this.#spriteRev++;
    this.#dirty = true;
  }

  // ---- authorship ----

  /** Where the store reads the user's public id and display name; null: no identity, no stamps. */
  connectAuthor(source: AuthorSource | null): void {
    this.#author = source;
  }

  /** The user's public id, or null when there is no identity. */
  protected authorId(): PublicAuthorId | null {
    return this.#author?.publicId ?? null;
  }

  /** Enters the user into an authors list of the document and records their name. */
  protected stampAuthor(authors: PublicAuthorId[]): void {
    if (stampAuthor(this.doc, authors, this.#author)) this.#creditRemoved = false;
  }

  protected stampLink(monsterId: number, linkIndex: number): void {
    const link = this.doc.monster.find((record) => record.id === monsterId)?.evoLinks[linkIndex];
    if (link) this.stampAuthor(link.authors);
  }

  /** Just before the document is serialised for a save. Records no step. */
  stampSaveAuthorship(): void {
    if (!stampSave(this.doc, this.#author, { dirty: this.#dirty, creditRemoved: this.#creditRemoved })) return;
    // The stamp becomes part of the state that the next step's undo returns to.
    const before = this.#history.current;
    this.#history.amend(takeSnapshot(this.#data, before));
    this.#renewData(before);
  }

  /** After the user's display name changed. */
  syncOwnAuthorName(): void {
    if (syncAuthorName(this.doc, this.#author)) this.commit(commitKeys.meta('authorName'));
  }

  /** After the user confirmed removing their own credit: they stay out until they contribute again. */
  removeOwnCredit(): void {
    const id = this.authorId();
    if (id === null) return;
    removeAuthor(this.doc, id);
    this.#creditRemoved = true;
    this.commit();
  }

  /** Editing operations work on the raw document and end with `commit`, which notifies readers. */
  protected get doc(): ProjectDocument {
    this.#takeFirstStep();
    return this.#data;
  }
}

interface PlacedDocument {
  data: ProjectDocument;
  path: string | null;
  steps: History<Snapshot> | null;
  savedSnapshot: Snapshot | null;
  savedSpritesText: string;
  dirty: boolean;
  creditRemoved: boolean;
}

/** Runs `task` once the next frame is painted; without frames (outside a window), soon. */
function afterNextPaint(task: () => void): void {
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(task));
  else setTimeout(task);
}
