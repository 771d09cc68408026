type Continuation = () => unknown;

/**
 * Holds back an action while the document has unsaved changes, asks, and runs the action once the
 * user has decided. The pending continuation is a single slot: a later guarded action replaces it.
 */
export class UnsavedChangesGuard {
  open = $state(false);
  saving = $state(false);
  #pending: Continuation | null = null;
  #isDirty: () => boolean;
  #save: () => Promise<void>;

  constructor(isDirty: () => boolean, save: () => Promise<void>) {
    this.#isDirty = isDirty;
    this.#save = save;
  }

  run(action: Continuation): void {
    if (!this.#isDirty()) {
      void action();
      return;
    }
    this.#pending = action;
    this.open = true;
  }

  /** Saves; the prompt closes and the action runs only when the document is clean afterwards. */
  async save(): Promise<void> {
    if (!this.open || this.saving) return;
    const pending = this.#pending;
    this.saving = true;
    try {
      await this.#save();
    } finally {
      this.saving = false;
    }
    // The prompt may have been dismissed or given a new action while the save ran.
    if (!this.open || this.#pending !== pending || this.#isDirty()) return;
    this.#close(true);
  }

  dontSave(): void {
    if (this.open) this.#close(true);
  }

  cancel(): void {
    this.#close(false);
  }

  #close(runPending: boolean): void {
    const action = this.#pending;
    this.#pending = null;
    this.open = false;
    if (runPending && action) void action();
  }
}
