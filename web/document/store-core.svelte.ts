// State, history, lifecycle and authorship of the project store. The editing operations build
// on this in project-store.svelte.ts.
//
// The document is plain data held outside Svelte's deep proxies: the history serialises it on
// every step, and doing that through proxies costs thirty times more. Editors change it in place
// and then call `commit`; every commit, undo and redo hands out a fresh tree, parsed from the
// step's snapshot, so that readers (lists over records included) see changed records as new
// objects and redraw. Code that holds a record across a store change must look it up again.

import type { CommitKey } from './commit-keys';
import { commitKeys } from './commit-keys';
import { createProject } from './factories';
import { coalesceWindowMs, emptySpriteWords, eggCap, backgroundCap, historyLimit, questStageCap, spriteMemoryWords } from './limits';
import { migrateProject } from './migrate';
import { renumberMonsters } from './renumber';
import type { Monster, Egg, Background, QuestStage, ProjectDocument, PublicAuthorId, SpriteInfo } from './schema';
import { restoreSnapshot, snapshotText, splitDocumentText, spritesText } from './snapshot';
import type { BrokenSpriteRun } from './sprite-runs';
import { brokenRuns } from './spriteOwnership';

/** Who is editing: read at every stamp, so a reactive identity object can be passed as it is. */
export interface AuthorSource {
  readonly publicId: PublicAuthorId | null;
  readonly name: string;
}

export interface ProjectStoreOptions {
  /** Milliseconds for coalescing, which only looks at differences: a monotonic clock, so that a
   *  change of the system time cannot join or split steps. */
  now?: () => number;
  /** Uniform random numbers in [0, 1), for the colours of new monsters. */
  random?: () => number;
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

  #undoStack: string[] = [];
  #redoStack: string[] = [];
  #undoDepth = $state(0);
  #redoDepth = $state(0);
  #lastSnapshot: string;
  #lastCommitKey: CommitKey | null = null;
  #lastCommitTime = 0;
  #savedDocText: string;
  #savedSpritesText: string;
  #spritesTextCache: { list: readonly SpriteInfo[] | undefined; text: string } | null = null;

  #creditRemoved = false;
  #author: AuthorSource | null = null;

  constructor(options: ProjectStoreOptions = {}) {
    this.#now = options.now ?? (() => performance.now());
    this.random = options.random ?? Math.random;
    this.#lastSnapshot = snapshotText(this.#data);
    this.#savedDocText = this.#lastSnapshot;
    this.#savedSpritesText = this.#currentSpritesText();
  }

  // ---- state ----

  get data(): ProjectDocument {
    return this.#data;
  }

  #setData(doc: ProjectDocument): void {
    this.#data = doc;
    this.#spriteList = doc.sprites;
  }

  /** A fresh tree of the current step, carrying the current sprite list. */
  #renewData(): void {
    this.#setData(restoreSnapshot(this.#lastSnapshot, this.#data.sprites));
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

  // ---- derived ----

  readonly spritesById: ReadonlyMap<number, SpriteInfo> = $derived(
    new Map((this.#spriteList ?? []).map((sprite) => [sprite.id, sprite]))
  );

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
  readonly monsterCount = $derived(this.data.monster.length);
  readonly eggCount = $derived(this.data.eggs.length);
  readonly backgroundCount = $derived(this.data.backgrounds.length);
  readonly questStageCount = $derived(this.data.questStages.length);
  readonly spriteCount = $derived(this.data.sprites?.length ?? 0);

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
    return this.data.monster.find((record) => record.id === id);
  }

  getEgg(id: number): Egg | undefined {
    return this.data.eggs.find((record) => record.id === id);
  }

  getBackground(id: number): Background | undefined {
    return this.data.backgrounds.find((record) => record.id === id);
  }

  getQuestStage(id: number): QuestStage | undefined {
    return this.data.questStages.find((record) => record.id === id);
  }

  // ---- history ----

  /** Records the change the caller has just made to `data` as one undo step, or joins the last. */
  commit(key: CommitKey | null = null): void {
    const now = this.#now();
    const coalesces = key !== null && key === this.#lastCommitKey && now - this.#lastCommitTime < coalesceWindowMs;
    if (!coalesces) {
      pushBounded(this.#undoStack, this.#lastSnapshot);
      this.#redoStack.length = 0;
      this.#syncDepths();
    }
    this.#lastSnapshot = snapshotText(this.#data);
    this.#lastCommitKey = key;
    this.#lastCommitTime = now;
    // A joined step may have passed through other texts since the last comparison, so it counts
    // as a change until the next separate step, undo or save looks again.
    this.#dirty = coalesces ? true : this.#differsFromSaved(this.#lastSnapshot);
    this.#renewData();
  }

  undo(): void {
    this.#step(this.#undoStack, this.#redoStack);
  }

  redo(): void {
    this.#step(this.#redoStack, this.#undoStack);
  }

  #step(from: string[], to: string[]): void {
    const text = from.pop();
    if (text === undefined) return;
    // Changes never committed are part of what the opposite step returns to.
    pushBounded(to, snapshotText(this.#data));
    this.#lastSnapshot = text;
    this.#renewData();
    this.#lastCommitKey = null;
    this.#dirty = this.#differsFromSaved(text);
    this.#syncDepths();
  }

  /**
   * The saved state is the text that went to the project file. A save takes time: pass the text
   * that was sent, so that edits made while it was under way still count as unsaved. Without
   * it, the document as it stands now counts as saved.
   */
  markSaved(sentJson?: string): void {
    if (sentJson === undefined) {
      this.#savedDocText = snapshotText(this.#data);
      this.#savedSpritesText = this.#currentSpritesText();
      this.#dirty = false;
      return;
    }
    const saved = splitDocumentText(sentJson);
    this.#savedDocText = saved.docText;
    this.#savedSpritesText = saved.spritesText;
    this.#dirty = this.#differsFromSaved(snapshotText(this.#data));
  }

  /** The compact JSON text of the document, as the save flows send it to the back end. */
  serialize(): string {
    return JSON.stringify(this.#data);
  }

  #differsFromSaved(docText: string): boolean {
    return docText !== this.#savedDocText || this.#currentSpritesText() !== this.#savedSpritesText;
  }

  /** Sprite lists are replaced whole, never changed in place, so one text per list suffices. */
  #currentSpritesText(): string {
    const list = this.#data.sprites;
    if (this.#spritesTextCache?.list !== list) this.#spritesTextCache = { list, text: spritesText(list) };
    return this.#spritesTextCache.text;
  }

  #syncDepths(): void {
    this.#undoDepth = this.#undoStack.length;
    this.#redoDepth = this.#redoStack.length;
  }

  #newHistory(): void {
    this.#undoStack = [];
    this.#redoStack = [];
    this.#lastSnapshot = snapshotText(this.#data);
    this.#savedDocText = this.#lastSnapshot;
    this.#savedSpritesText = this.#currentSpritesText();
    this.#lastCommitKey = null;
    this.#dirty = false;
    this.#syncDepths();
  }

  #replaceDocument(doc: ProjectDocument, path: string | null): void {
    this.#creditRemoved = false;
    this.#setData(doc);
    this.currentPath = path;
    this.#newHistory();
  }

  // ---- lifecycle ----

  /**
   * Takes a parsed document that the file reader has clamped and whose sprite list is the
   * working folder's. Throws, changing nothing, when the document cannot be migrated.
   */
  load(document: ProjectDocument, path: string | null): void {
    const migrated = migrateProject(document);
    renumberMonsters(migrated);
    this.#replaceDocument(migrated, path);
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

  /** Takes the working folder's list; sprite files are outside the history, so no step. */
  setSprites(list: SpriteInfo[]): void {
    this.#setData({ ...this.#data, sprites: list });
    this.#spriteRev++;
    this.#dirty = true;
  }

  // ---- authorship ----

  /** Where the store reads the user's public id and display name; null: no identity, no stamps. */
  connectAuthor(source: AuthorSource | null): void {
    this.#author = source;
  }

  #authorId(): PublicAuthorId | null {
    return this.#author?.publicId ?? null;
  }

  #authorName(): string {
    return this.#author?.name ?? '';
  }

  /** Enters the user into an authors list of the document and records their name. */
  protected stampAuthor(authors: PublicAuthorId[]): void {
    const id = this.#authorId();
    if (id === null) return;
    this.#creditRemoved = false;
    if (!authors.includes(id)) authors.push(id);
    const name = this.#authorName();
    if (name !== '') this.#data.meta.authorNames[id] = name;
  }

  protected stampLink(monsterId: number, linkIndex: number): void {
    const link = this.#data.monster.find((record) => record.id === monsterId)?.evoLinks[linkIndex];
    if (link) this.stampAuthor(link.authors);
  }

  /** Just before the document is serialised for a save. Records no step. */
  stampSaveAuthorship(): void {
    const meta = this.#data.meta;
    const id = this.#authorId();
    if (id !== null && this.#dirty && !this.#creditRemoved && !meta.editors.includes(id)) meta.editors.push(id);
    const name = this.#authorName();
    if (id !== null && name !== '') meta.authorNames[id] = name;
    const referenced = referencedAuthorIds(this.#data);
    for (const key of Object.keys(meta.authorNames)) {
      if (!referenced.has(key)) delete meta.authorNames[key];
    }
    // The stamp becomes part of the state that the next step's undo returns to.
    this.#lastSnapshot = snapshotText(this.#data);
    this.#renewData();
  }

  /** After the user's display name changed. */
  syncOwnAuthorName(): void {
    const id = this.#authorId();
    if (id === null || !referencedAuthorIds(this.#data).has(id)) return;
    const names = this.#data.meta.authorNames;
    const name = this.#authorName();
    if (name === '') {
      if (!(id in names)) return;
      delete names[id];
    } else {
      if (names[id] === name) return;
      names[id] = name;
    }
    this.commit(commitKeys.meta('authorName'));
  }

  /** After the user confirmed removing their own credit: they stay out until they contribute again. */
  removeOwnCredit(): void {
    const id = this.#authorId();
    if (id === null) return;
    const doc = this.#data;
    const without = (list: PublicAuthorId[]) => {
      const at = list.indexOf(id);
      if (at >= 0) list.splice(at, 1);
    };
    without(doc.meta.editors);
    delete doc.meta.authorNames[id];
    for (const egg of doc.eggs) without(egg.authors);
    for (const monster of doc.monster) {
      without(monster.authors);
      for (const link of monster.evoLinks) without(link.authors);
    }
    this.#creditRemoved = true;
    this.commit();
  }

  /** Editing operations work on the raw document and end with `commit`, which notifies readers. */
  protected get doc(): ProjectDocument {
    return this.#data;
  }
}

/** Editors, and the authors of every egg, monster and evolution link; credits do not count. */
export function referencedAuthorIds(doc: ProjectDocument): Set<PublicAuthorId> {
  const ids = new Set<PublicAuthorId>(doc.meta.editors);
  for (const egg of doc.eggs) for (const id of egg.authors) ids.add(id);
  for (const monster of doc.monster) {
    for (const id of monster.authors) ids.add(id);
    for (const link of monster.evoLinks) for (const id of link.authors) ids.add(id);
  }
  return ids;
}

function pushBounded(stack: string[], text: string): void {
  stack.push(text);
  while (stack.length > historyLimit) stack.shift();
}
