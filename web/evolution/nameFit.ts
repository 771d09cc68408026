// Shrinks a node's name until it fits its box: from 12 px down in half-pixel steps, no smaller
// than 8 px. A name fits when it is no wider than the box and at most 4 px taller.

const largest = 12;
const smallest = 8;
const step = 0.5;
const heightSlack = 4;

export function fitNameFont(box: HTMLElement): void {
  let size = largest;
  box.style.fontSize = `${size}px`;
  const overflows = () => box.scrollWidth > box.clientWidth || box.scrollHeight > box.clientHeight + heightSlack;
  while (size > smallest && overflows()) {
    size -= step;
    box.style.fontSize = `${size}px`;
  }
}
