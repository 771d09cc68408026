export type DialogBodyPart = string | { strong: string };

export interface DialogListItem {
  name: string;
  type: string;
  detail: string[];
}

export interface DialogRequest {
  title: string;
  body: string | DialogBodyPart[];
  /** "warning", "info", or anything else, which is shown as an error. */
  kind: string;
  confirmLabel?: string;
  cancelLabel?: string;
  accent?: boolean;
  list?: { label: string; items: DialogListItem[] };
}

export interface DialogEntry {
  id: number;
  title: string;
  body: string | DialogBodyPart[];
  kind: string;
  confirmLabel: string;
  /** null: the dialog has only the confirm button. */
  cancelLabel: string | null;
  accent: boolean;
  list?: { label: string; items: DialogListItem[] };
  settled: boolean;
  answer: (value: boolean) => void;
}

/** The one first-in-first-out queue of the program's prompts; the host shows its head. */
export class DialogQueue {
  #entries = $state<DialogEntry[]>([]);
  #nextId = 0;

  get current(): DialogEntry | null {
    return this.#entries[0] ?? null;
  }

  /** True while any prompt waits for its answer. */
  get busy(): boolean {
    return this.#entries.length > 0;
  }

  confirm(request: DialogRequest): Promise<boolean> {
    return this.#enqueue(request, 'OK', 'Cancel', false);
  }

  ask(request: DialogRequest): Promise<boolean> {
    return this.#enqueue(request, 'Yes', 'No', false);
  }

  async notify(request: DialogRequest): Promise<void> {
    await this.#enqueue(request, 'OK', null, true);
  }

  /**
   * Answers the head. A dialog passes its own entry id, so that a late second answer from it
   * (Enter and a click together) cannot answer the prompt that has moved up in its place.
   */
  resolveCurrent(value: boolean, id?: number): void {
    const head = this.#entries[0];
    if (!head || head.settled) return;
    if (id !== undefined && head.id !== id) return;
    head.settled = true;
    this.#entries.shift();
    head.answer(value);
  }

  #enqueue(
    request: DialogRequest,
    confirmLabel: string,
    cancelLabel: string | null,
    accent: boolean
  ): Promise<boolean> {
    return new Promise<boolean>((answer) => {
      this.#entries.push({
        id: this.#nextId++,
        title: request.title,
        body: request.body,
        kind: request.kind,
        confirmLabel: request.confirmLabel ?? confirmLabel,
        cancelLabel: cancelLabel === null ? null : (request.cancelLabel ?? cancelLabel),
        accent: request.accent ?? accent,
        list: request.list,
        settled: false,
        answer
      });
    });
  }
}

export const dialogs = new DialogQueue();
