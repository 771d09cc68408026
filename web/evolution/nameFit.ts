// Shrinks a node's name until it fits its box: from 12 px down in half-pixel steps, no smaller
// than 8 px. A name fits when no line is wider than the box and no line is cut off at its foot.
// Lines break between words only (full-width Latin and East Asian names included, which would
// otherwise break between any two letters); a word too long for the box even at 8 px is the one
// case that breaks inside a word.
//
// A box that clips what overflows it is a layer of the renderer's of its own, and hundreds of
// them slowed every frame of a pan over a large tree: only a name that overflows even when broken
// inside words is cut at the box's foot.
//
// Reading whether a box overflows makes the renderer lay out the page first. Each node fitting its
// own name in turn laid out the whole graph once per node and step, so a tree of a few hundred
// members spent seconds here: the names shown in one update are fitted together instead, every
// step writing all their sizes and then reading all of them, one layout per step.

const largest = 12;
const smallest = 8;
const step = 0.5;

const waiting = new Set<HTMLElement>();

const overflows = (box: HTMLElement) => box.scrollWidth > box.clientWidth || box.scrollHeight > box.clientHeight;

function fitWaiting(): void {
  let boxes = [...waiting].filter((box) => box.isConnected);
  waiting.clear();
  let size = largest;
  for (const box of boxes) {
    box.style.overflowWrap = 'normal';
    box.style.overflow = '';
    box.style.fontSize = `${size}px`;
  }
  while (size > smallest && boxes.length > 0) {
    boxes = boxes.filter(overflows);
    size -= step;
    for (const box of boxes) box.style.fontSize = `${size}px`;
  }
  boxes = boxes.filter(overflows);
  for (const box of boxes) box.style.overflowWrap = 'anywhere';
  for (const box of boxes.filter(overflows)) box.style.overflow = 'hidden';
}

/** Fits the name once the update that showed or renamed it is done, together with the others. */
export function fitNameFont(box: HTMLElement): void {
  if (waiting.size === 0) queueMicrotask(fitWaiting);
  waiting.add(box);
}
