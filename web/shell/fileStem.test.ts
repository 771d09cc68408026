import { describe, expect, it } from 'vitest';
import { fileStem } from './fileStem';

describe('fileStem', () => {
  it.each([
    ['C:\\Users\\ana\\Rosters\\Spring.nmbr', 'Spring'],
    ['/home/ana/rosters/a.b.nmbr', 'a.b'],
    ['/home/ana/rosters/Loud.NMBR', 'Loud.NMBR'],
    ['/home/ana/twice.nmbr.nmbr', 'twice.nmbr'],
    ['mixed/sep\\Name.nmbr', 'Name'],
    ['plain', 'plain'],
    ['', ''],
    ['/home/ana/rosters/', ''],
    ['C:\\rosters\\', '']
  ])('%s gives "%s"', (path, stem) => {
    expect(fileStem(path)).toBe(stem);
  });
});
