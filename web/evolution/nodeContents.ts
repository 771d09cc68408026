// Whether a graph node's contents (its name, "Go to" button, sprite and stage) are in yet: a new
// tree's nodes stand in the view from its first frame as bare boxes, and the graph fills them a
// slice a frame (see EvolutionGraph).
import { createContext } from 'svelte';

export const [nodeContentsIn, provideNodeContents] = createContext<(nodeId: string) => boolean>();
