// Where the arrow keys move the focus among the graph's nodes. The layout already stands every
// node in its stage column, so the columns are read back from the positions: Up and Down go to
// the node above or below in the same column; Right and Left go to the next column on that side
// (empty stages have no column), to a child (or parent) there when the node has one, else to the
// nearest node. Always landing in the next column keeps every node reachable, also one that only
// a link skipping stages or a back link reaches.

export type GraphDirection = 'up' | 'down' | 'left' | 'right';

interface PlacedNode {
  id: string;
  position: { x: number; y: number };
}

interface LinkedEnds {
  source: string;
  target: string;
}

interface Place {
  column: number;
  row: number;
  y: number;
}

export interface GraphNavigation {
  /** Node ids per column, left to right, each from top to bottom. */
  columns: string[][];
  places: Map<string, Place>;
  children: Map<string, string[]>;
  parents: Map<string, string[]>;
}

export const arrowDirections: Readonly<Record<string, GraphDirection>> = {
  ArrowUp: 'up',
  ArrowDown: 'down',
  ArrowLeft: 'left',
  ArrowRight: 'right'
};

function append(map: Map<string, string[]>, key: string, value: string) {
  const list = map.get(key);
  if (list) list.push(value);
  else map.set(key, [value]);
}

export function graphNavigation(nodes: readonly PlacedNode[], edges: readonly LinkedEnds[]): GraphNavigation {
  // Every node of one column has the same x; rounding keeps a trace of float noise out.
  const byX = new Map<number, PlacedNode[]>();
  for (const node of nodes) {
    const x = Math.round(node.position.x);
    const column = byX.get(x);
    if (column) column.push(node);
    else byX.set(x, [node]);
  }
  const columns = [...byX.entries()]
    .sort(([a], [b]) => a - b)
    .map(([, column]) => [...column].sort((a, b) => a.position.y - b.position.y));
  const places = new Map<string, Place>();
  columns.forEach((column, c) => column.forEach((node, row) => places.set(node.id, { column: c, row, y: node.position.y })));

  const children = new Map<string, string[]>();
  const parents = new Map<string, string[]>();
  for (const { source, target } of edges) {
    if (source === target || !places.has(source) || !places.has(target)) continue;
    append(children, source, target);
    append(parents, target, source);
  }
  return { columns: columns.map((column) => column.map((node) => node.id)), places, children, parents };
}

/** Of the candidates, the one nearest in height to `from`, the upper one of two as near. */
function nearest(navigation: GraphNavigation, from: Place, candidates: readonly string[]): string {
  let best = candidates[0];
  let bestY = navigation.places.get(best)!.y;
  for (const id of candidates.slice(1)) {
    const y = navigation.places.get(id)!.y;
    const gap = Math.abs(y - from.y) - Math.abs(bestY - from.y);
    if (gap < 0 || (gap === 0 && y < bestY)) [best, bestY] = [id, y];
  }
  return best;
}

/** The node the arrow key moves to from `fromId`, or null when there is none that way. */
export function nextNode(navigation: GraphNavigation, fromId: string, direction: GraphDirection): string | null {
  const from = navigation.places.get(fromId);
  if (!from) return null;
  const { columns } = navigation;
  if (direction === 'up' || direction === 'down') return columns[from.column][from.row + (direction === 'up' ? -1 : 1)] ?? null;

  const next = from.column + (direction === 'right' ? 1 : -1);
  const column = columns[next];
  if (!column) return null;
  const linked = (direction === 'right' ? navigation.children : navigation.parents).get(fromId) ?? [];
  const there = linked.filter((id) => navigation.places.get(id)!.column === next);
  return nearest(navigation, from, there.length > 0 ? there : column);
}
