// Shrinks a node's name until it fits its box: from 12 px down in half-pixel steps, no smaller
// than 8 px. A name fits when no line is wider than the box and no line is cut off at its foot.
// Lines break between words only (full-width Latin and East Asian names included, which would
// otherwise break between any two letters); a word too long for the box even at 8 px is the one
// case that breaks inside a word.

const largest = 12;
const smallest = 8;
const step = 0.5;

export function fitNameFont(box: HTMLElement): void {
  let size = largest;
  box.style.overflowWrap = 'normal';
  box.style.fontSize = `${size}px`;
  const overflows = () => box.scrollWidth > box.clientWidth || box.scrollHeight > box.clientHeight;
  while (size > smallest && overflows()) {
    size -= step;
    box.style.fontSize = `${size}px`;
  }
  if (overflows()) box.style.overflowWrap = 'anywhere';
}
