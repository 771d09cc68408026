interface VersionText {
  numbers: [number, number, number];
  preRelease: string;
}

/** Reads "major.minor.patch[-pre][+build]"; null when the core is not up to three whole numbers. */
function readVersion(text: string): VersionText | null {
  const withoutBuild = text.split('+', 1)[0];
  const dash = withoutBuild.indexOf('-');
  const core = dash < 0 ? withoutBuild : withoutBuild.slice(0, dash);
  const preRelease = dash < 0 ? '' : withoutBuild.slice(dash + 1);
  const pieces = core.split('.');
  if (pieces.length > 3 || pieces.some((piece) => !/^\d*$/.test(piece))) return null;
  const numbers: [number, number, number] = [0, 0, 0];
  pieces.forEach((piece, i) => (numbers[i] = piece === '' ? 0 : Number(piece)));
  return { numbers, preRelease };
}

/**
 * Positive when version text a is newer than b, negative when older, 0 when equal or when either
 * text cannot be read (so an unreadable feed never offers an update). The pre-release is compared
 * as one text, so "beta.10" comes before "beta.2".
 */
export function compareSemver(a: string, b: string): number {
  const va = readVersion(a);
  const vb = readVersion(b);
  if (!va || !vb) return 0;
  for (let i = 0; i < 3; i++) {
    if (va.numbers[i] !== vb.numbers[i]) return va.numbers[i] - vb.numbers[i];
  }
  if (va.preRelease === vb.preRelease) return 0;
  if (va.preRelease === '') return 1;
  if (vb.preRelease === '') return -1;
  return va.preRelease < vb.preRelease ? -1 : 1;
}
