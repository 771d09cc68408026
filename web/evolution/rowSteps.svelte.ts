// The sidebars' rows made a slice a frame: a tree of a thousand members made its thousand rows,
// and their style, in one go, which held the page for most of a second when the tab opened on it
// or the egg changed to it; sixteen such trees under all eggs held it for seconds.

const rowsPerFrame = 250;

/**
 * How many rows a list makes now: 250 more each frame until `allMade` holds, and 250 again
 * whenever what `restart` reads changes (another egg's tree).
 */
export function rowSteps(allMade: () => boolean, restart: () => unknown = () => null): { readonly current: number } {
  let made = $state(rowsPerFrame);
  $effect.pre(() => {
    restart();
    made = rowsPerFrame;
  });
  $effect(() => {
    const next = made + rowsPerFrame;
    if (allMade()) return;
    const frame = requestAnimationFrame(() => (made = next));
    return () => cancelAnimationFrame(frame);
  });
  return {
    get current() {
      return made;
    }
  };
}
