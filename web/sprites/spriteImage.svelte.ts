// Where the page loads a sprite from, and which sprite files turned out not to be images.

import { SvelteMap } from 'svelte/reactivity';
import { projectStore } from '../document';
import { convertFileSrc } from '../shell/bridge';

/** The sprite's file in the working folder, with the revision that makes a replaced file load again. */
export function spriteImageUrl(id: number): string | null {
  if (!projectStore.spritesById.has(id)) return null;
  return `${convertFileSrc(`${projectStore.spriteWorkspaceDir}/${id}.png`)}?rev=${projectStore.spriteRev}`;
}

/**
 * Sprites whose file failed to load as an image, by the address that failed: a new revision (a
 * Replace or Clear) gives a new address, which is tried afresh.
 */
class DamagedSprites {
  readonly #failed = new SvelteMap<number, string>();

  report(id: number, url: string): void {
    if (this.#failed.get(id) !== url) this.#failed.set(id, url);
  }

  /** Sprites found damaged without being drawn (a refused save names them), until replaced or cleared. */
  reportAll(ids: readonly number[]): void {
    for (const id of ids) {
      const url = spriteImageUrl(id);
      if (url !== null) this.report(id, url);
    }
  }

  loaded(id: number, url: string): void {
    if (this.#failed.get(id) === url) this.#failed.delete(id);
  }

  has(id: number): boolean {
    const url = this.#failed.get(id);
    return url !== undefined && url === spriteImageUrl(id);
  }

  /** The damaged ids of the current revision, ascending. */
  ids(): number[] {
    return [...this.#failed.keys()].filter((id) => this.has(id)).sort((a, b) => a - b);
  }
}

export const damagedSprites = new DamagedSprites();

/** The drawn size of a sprite in a square box: up to 48 pixels it is enlarged by box / 48, beyond it fitted. */
export function spriteDrawSize(width: number, height: number, box: number): { width: number; height: number } {
  const scale = box / Math.max(48, width, height);
  return { width: width * scale, height: height * scale };
}
