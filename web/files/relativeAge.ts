const SECOND = 1000;

/**
 * How long ago a project was last opened, as the launch page shows it ("just now", "5m ago", ...);
 * from five weeks on, the date itself in the system's short form. A time in the future reads
 * "just now"; a time that cannot be read gives "".
 */
export function relativeAge(lastOpened: string, now: number = Date.now()): string {
  const then = Date.parse(lastOpened);
  if (Number.isNaN(then)) return '';
  const s = Math.floor((now - then) / SECOND);
  if (s < 60) return 'just now';
  const m = Math.floor(s / 60);
  if (m < 60) return `${m}m ago`;
  const h = Math.floor(m / 60);
  if (h < 24) return `${h}h ago`;
  const d = Math.floor(h / 24);
  if (d < 7) return `${d}d ago`;
  const w = Math.floor(d / 7);
  if (w < 5) return `${w}w ago`;
  return new Date(then).toLocaleDateString(undefined, { dateStyle: 'short' });
}
