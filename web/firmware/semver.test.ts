import { describe, expect, it } from 'vitest';
import { compareSemver } from './semver';

describe('compareSemver', () => {
  it.each([
    ['0.1.2', '0.1.1', 1],
    ['0.1.1', '0.1.2', -1],
    ['0.1.10', '0.1.9', 1],
    ['1.0.0', '0.99.99', 1],
    ['0.1.1', '0.1.1', 0],
    // build data is ignored, also with a "-" inside it
    ['0.1.1+build5', '0.1.1', 0],
    ['0.1.1+build-7', '0.1.1', 0],
    ['0.1.2-beta+exp.sha', '0.1.2-beta', 0],
    // a pre-release of a newer version is still newer; a release beats its own pre-releases
    ['0.1.2-beta', '0.1.1', 1],
    ['0.1.1-rc1', '0.1.1', -1],
    ['0.1.1', '0.1.1-rc1', 1],
    ['1.0.0-beta.10', '1.0.0-beta.2', -1],
    ['1.0.0-beta.2', '1.0.0-beta.10', 1],
    ['1.0.0-alpha', '1.0.0-alpha', 0],
    ['1.0.0-rc-2', '1.0.0-rc-1', 1],
    // short and empty texts are padded with zeros
    ['1', '1.0.0', 0],
    ['1.2', '1.2.0', 0],
    ['', '0.0.0', 0],
    ['', '0.0.1', -1],
    ['1..2', '1.0.2', 0],
    ['0.1.02', '0.1.2', 0],
    // everything after the first "-" is the pre-release, whatever it holds
    ['1.-2.3', '1.0.0', -1],
    ['-1.2.3', '0.0.0-x', -1]
  ])('%j against %j', (a, b, sign) => {
    expect(Math.sign(compareSemver(a, b))).toBe(sign);
  });

  it('answers the difference of the first differing number', () => {
    expect(compareSemver('3.1.0', '1.9.9')).toBe(2);
  });

  it.each([
    ['0.2.x', '0.1.1'],
    ['1.2.3.4', '0.1.1'],
    ['v1.2.3', '0.1.1'],
    ['1. 2.3', '0.1.1'],
    ['1.2e3', '0.1.1'],
    ['0.1.1', 'latest']
  ])('%j against %j cannot be read: 0', (a, b) => {
    expect(compareSemver(a, b)).toBe(0);
    expect(compareSemver(b, a)).toBe(0);
  });
});
