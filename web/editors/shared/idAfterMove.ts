// Records are known by their place in the list; after a move the selection follows its record.

/** The new place of the record at `place` after the record at `from` moved to `to`. */
export function idAfterMove(place: number, from: number, to: number): number {
  if (place === from) return to;
  if (from < to && place > from && place <= to) return place - 1;
  if (to < from && place >= to && place < from) return place + 1;
  return place;
}

/** The selection after a delete: cleared with its record, one lower when a lower record went. */
export function selectionAfterDelete(selected: number | null, deleted: number): number | null {
  if (selected === null || selected === deleted) return null;
  return selected > deleted ? selected - 1 : selected;
}
