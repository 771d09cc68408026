// The roster document and its store: what other parts of the program import.

export * from './schema';
export * from './catalogs';
export * from './limits';
export * from './factories';
export * from './readers';
export * from './migrate';
export * from './commit-keys';
export * from './egg-import-plan';
export * from './sprite-runs';
export * from './spriteOwnership';
export { referencedAuthorIds } from './store-core.svelte';
export { ProjectStore, projectStore } from './project-store.svelte';
export type { AuthorSource, PastedQuestStage, ProjectStoreOptions } from './project-store.svelte';
