// The node and edge records handed to the graph view after the tree changed. The view copies a
// record to add what it measured (a node's size and handle places) or what the user selected,
// and treats any record it does not hold as new: it measures that node again, and lays out and
// redraws every edge at a node it re-measured. A new layout makes every record anew, so without
// this step one added link re-measured all nodes and redrew all edges of a large tree.

/** A record as the view holds it: its own copy may carry the node's measured size. */
export interface ViewRecord {
  id: string;
  measured?: { width?: number; height?: number };
}

/** Hands the view the records of one layout, each with a text naming everything it draws. */
export interface Handed<R extends ViewRecord> {
  records: R[];
  /** Per id, the text of what was handed last; the next call compares against it. */
  keys: Map<string, string>;
}

/**
 * A record whose text is that of the last hand-over goes back as the view holds it. A changed one
 * is the fresh record with the size the view measured for its id: every node of the graph has one
 * fixed size, so a moved or relabelled node needs no new measurement.
 */
export function handOver<R extends ViewRecord>(
  fresh: readonly { record: R; key: string }[],
  lastKeys: ReadonlyMap<string, string>,
  held: readonly R[]
): Handed<R> {
  const heldById = new Map(held.map((record) => [record.id, record]));
  const keys = new Map<string, string>();
  const records = fresh.map(({ record, key }) => {
    keys.set(record.id, key);
    const current = heldById.get(record.id);
    if (!current) return record;
    if (lastKeys.get(record.id) === key) return current;
    return current.measured ? { ...record, measured: current.measured } : record;
  });
  return { records, keys };
}
