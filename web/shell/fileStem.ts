/**
 * The file's name without folders and without one lower-case ".nmbr" ending: the name under which a
 * project is listed when its roster has no title. Both separators count, so a path written on
 * another system still gives its stem.
 */
export function fileStem(path: string): string {
  const name = path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
  return name.endsWith('.nmbr') ? name.slice(0, -'.nmbr'.length) : name;
}
