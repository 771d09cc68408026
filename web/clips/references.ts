// Names travel beside ids in a clip, so a reference that points elsewhere in the target project
// can be matched by name; the user decides only where the two disagree.

export interface ReferenceClassification {
  needsPrompt: boolean;
  autoValue: number | null;
  matchId: number | null;
  fallbackId: number | null;
}

export interface ReferencePrompt {
  key: string;
  dedupeKey: string;
  classification: ReferenceClassification;
  copiedLabel: string;
  currentLabel: string;
  matchedLabel: string;
}

export interface ReferenceQuestion {
  copiedLabel: string;
  currentLabel: string;
  matchedLabel: string;
  fallbackIsBlank: boolean;
  index: number;
  total: number;
}

export interface ReferenceAnswer {
  useMatched: boolean;
  applyToAll: boolean;
}

export type ReferenceKindWord = 'monster' | 'background';

export function classifyReference(
  id: number | null,
  name: string | null,
  records: readonly { id: number; name: string }[]
): ReferenceClassification {
  if (id === null) return { needsPrompt: false, autoValue: null, matchId: null, fallbackId: null };
  const current = records.find((record) => record.id === id);
  const fallbackId = current ? id : null;
  let matchId: number | null = null;
  if (name !== null) {
    for (const record of records) {
      if (record.name === name && (matchId === null || record.id < matchId)) matchId = record.id;
    }
  }
  if (current && name !== null && current.name === name) return { needsPrompt: false, autoValue: id, matchId, fallbackId };
  if (matchId === null) return { needsPrompt: false, autoValue: fallbackId, matchId: null, fallbackId };
  return { needsPrompt: true, autoValue: null, matchId, fallbackId };
}

export function referencePrompt(
  key: string,
  id: number | null,
  name: string | null,
  classification: ReferenceClassification,
  kindWord: ReferenceKindWord,
  nameOf: (id: number) => string | undefined
): ReferencePrompt {
  const label = (recordId: number) => `${nameOf(recordId) || 'Untitled'} (#${recordId})`;
  const copied = name ?? `(unnamed ${kindWord})`;
  const { fallbackId, matchId } = classification;
  return {
    key,
    dedupeKey: `${kindWord}\0${id === null ? 'null' : id}\0${name ?? ''}`,
    classification,
    copiedLabel: id === null ? copied : `${copied} — copied as #${id}`,
    currentLabel: fallbackId !== null ? label(fallbackId) : `no ${kindWord} at slot #${id}`,
    matchedLabel: matchId !== null ? label(matchId) : '—'
  };
}

/** The prompt for a reference into one of the target project's record lists. */
export function recordPrompt(
  key: string,
  id: number | null,
  name: string | null,
  kindWord: ReferenceKindWord,
  records: readonly { id: number; name: string }[]
): ReferencePrompt {
  const nameOf = (recordId: number) => records.find((record) => record.id === recordId)?.name;
  return referencePrompt(key, id, name, classifyReference(id, name, records), kindWord, nameOf);
}

/**
 * The id each prompt's key resolves to, asking once per distinct reference; null when the user
 * cancelled, in which case nothing may be pasted.
 */
export async function resolveReferences(
  prompts: readonly ReferencePrompt[],
  ask: (question: ReferenceQuestion) => Promise<ReferenceAnswer | null>
): Promise<Map<string, number | null> | null> {
  const result = new Map<string, number | null>();
  const asked = new Map<string, ReferencePrompt>();
  for (const prompt of prompts) {
    if (!prompt.classification.needsPrompt) result.set(prompt.key, prompt.classification.autoValue);
    else if (!asked.has(prompt.dedupeKey)) asked.set(prompt.dedupeKey, prompt);
  }
  const choices = new Map<string, number | null>();
  let fixed: boolean | null = null;
  let index = 0;
  for (const [dedupeKey, prompt] of asked) {
    let useMatched: boolean | null = fixed;
    if (useMatched === null) {
      index += 1;
      const answer = await ask({
        copiedLabel: prompt.copiedLabel,
        currentLabel: prompt.currentLabel,
        matchedLabel: prompt.matchedLabel,
        fallbackIsBlank: prompt.classification.fallbackId === null,
        index,
        total: asked.size
      });
      if (!answer) return null;
      useMatched = answer.useMatched;
      if (answer.applyToAll) fixed = useMatched;
    }
    choices.set(dedupeKey, useMatched ? prompt.classification.matchId : prompt.classification.fallbackId);
  }
  for (const prompt of prompts) {
    if (prompt.classification.needsPrompt) result.set(prompt.key, choices.get(prompt.dedupeKey) ?? null);
  }
  return result;
}
