// How clicks change the Sprites tab's selection: a set of ids and the anchor that Shift extends from.

export interface SpriteSelection {
  ids: ReadonlySet<number>;
  anchor: number | null;
}

export const emptySelection: SpriteSelection = { ids: new Set(), anchor: null };

export function only(id: number): SpriteSelection {
  return { ids: new Set([id]), anchor: id };
}

export function clickSelection(
  current: SpriteSelection,
  id: number,
  keys: { shift: boolean; ctrl: boolean }
): SpriteSelection {
  const { ids, anchor } = current;
  if (keys.shift && anchor !== null) {
    const range = new Set<number>();
    for (let k = Math.min(anchor, id); k <= Math.max(anchor, id); k++) range.add(k);
    return { ids: range, anchor };
  }
  if (keys.ctrl) {
    const next = new Set(ids);
    if (!next.has(id)) {
      next.add(id);
      return { ids: next, anchor: id };
    }
    next.delete(id);
    if (next.size === 0) return emptySelection;
    return { ids: next, anchor: anchor === id ? Math.max(...next) : anchor };
  }
  if (ids.size === 1 && ids.has(id)) return emptySelection;
  return only(id);
}
