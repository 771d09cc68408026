// The two-frame animation of galleries and previews: one flag per view, flipped every 550 ms while
// its tab is shown, never started when the system asks for reduced motion.

import { uiState, type MainTab } from '../../shell/uiState.svelte';

export const frameIntervalMs = 550;

function reducedMotion(): boolean {
  return typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;
}

/**
 * Call while a component initialises; the timer runs while `tab` is shown, `active` holds and the
 * component lives. A hidden tab's pictures would otherwise be redrawn twice a second.
 */
export function alternatingFrame(tab: MainTab, active: () => boolean = () => true): { readonly second: boolean } {
  let second = $state(false);
  $effect(() => {
    second = false;
    if (uiState.activeTab !== tab || !active() || reducedMotion()) return;
    const timer = setInterval(() => (second = !second), frameIntervalMs);
    return () => clearInterval(timer);
  });
  return {
    get second() {
      return second;
    }
  };
}
