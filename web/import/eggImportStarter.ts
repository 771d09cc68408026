// The menu row starts the import through the host that the editor page mounts.

let starter: (() => Promise<void>) | null = null;

export function setEggImportStarter(run: () => Promise<void>): void {
  starter = run;
}

export function startEggImport(): void {
  void starter?.();
}
