// The two-frame animation of galleries and previews: one flag per view, flipped every 550 ms,
// never started when the system asks for reduced motion.

export const frameIntervalMs = 550;

function reducedMotion(): boolean {
  return typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;
}

/** Call while a component initialises; the timer runs while `active` holds and the component lives. */
export function alternatingFrame(active: () => boolean = () => true): { readonly second: boolean } {
  let second = $state(false);
  $effect(() => {
    second = false;
    if (!active() || reducedMotion()) return;
    const timer = setInterval(() => (second = !second), frameIntervalMs);
    return () => clearInterval(timer);
  });
  return {
    get second() {
      return second;
    }
  };
}
