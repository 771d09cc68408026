import { describe, expect, it, vi } from 'vitest';
import { createProject } from '../document/factories';
import { ProjectStore } from '../document/projectStore.svelte';
import { checkLoadable, parseProjectText } from './projectFile';

const NOT_A_PROJECT = 'That file is not a valid Nimbrel project.';

describe('reading a project document', () => {
  it.each([
    ['text that is not JSON', '{"meta":'],
    ['JSON null', 'null'],
    ['empty text', '']
  ])('%s is not a project', (_, text) => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => parseProjectText(text)).toThrow(NOT_A_PROJECT);
    expect(log).toHaveBeenCalledWith('[project] project data failed to parse', expect.anything());
    log.mockRestore();
  });

  it('clamps a base sprite count above 65536', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const document = createProject();
    document.settings.baseSpriteCount = 70000;
    expect(parseProjectText(JSON.stringify(document)).settings.baseSpriteCount).toBe(65536);
    expect(warn).toHaveBeenCalledOnce();
    warn.mockRestore();
  });

  it.each([
    ['a JSON list', '[]'],
    ['a number', '5'],
    ['an object without the roster', '{"settings":{"baseSpriteCount":3}}']
  ])('%s parses but cannot be loaded', (_, text) => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => checkLoadable(parseProjectText(text))).toThrow(NOT_A_PROJECT);
    log.mockRestore();
  });

  it('an old document loads, brought up to date as the store would, which then changes nothing', () => {
    const document = createProject();
    delete (document.settings as Partial<typeof document.settings>).defaultBackgroundId;
    checkLoadable(document);
    expect(document.settings.defaultBackgroundId).toBeNull();
    const checked = JSON.stringify(document);
    const store = new ProjectStore();
    store.load(document, '/p.nmbr');
    expect(store.serialize()).toBe(checked);
  });
});
