// The roster document and its store: what other parts of the program import.

export * from './schema';
export * from './catalogs';
export * from './limits';
export * from './factories';
export * from './readers';
export * from './migrate';
export * from './values';
export { codePoints, creditTyping, cutToLength, nameTyping, typingLimit, type TypingLimit } from './characters';
export { admitDocument, admitImportSource } from './admit';
export * from './commitKeys';
export * from './eggImportPlan';
export * from './spriteRuns';
export * from './spriteOwnership';
export { creditText, referencedAuthorIds } from './authorship';
export { ProjectStore, projectStore } from './projectStore.svelte';
export type { AuthorSource, PastedQuestStage, ProjectStoreOptions, SaveText } from './projectStore.svelte';
