export interface Toast {
  id: number;
  message: string;
  /** "error" for failures; any other text is drawn like "info". */
  kind: string;
}

export class ToastList {
  toasts = $state<Toast[]>([]);
  #nextId = 0;

  /** A lifetime of 0 or less keeps the toast until the user dismisses it. */
  show(message: string, kind = 'info', lifetimeMs = 4000): number {
    const id = this.#nextId++;
    this.toasts.push({ id, message, kind });
    if (lifetimeMs > 0) setTimeout(() => this.dismiss(id), lifetimeMs);
    return id;
  }

  error(message: string, lifetimeMs = 6000): number {
    return this.show(message, 'error', lifetimeMs);
  }

  dismiss(id: number): void {
    const index = this.toasts.findIndex((t) => t.id === id);
    if (index >= 0) this.toasts.splice(index, 1);
  }
}

export const toasts = new ToastList();
