import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('$app/navigation', () => ({ goto: vi.fn(async () => {}) }));

import { goto } from '$app/navigation';
import { createProject, projectStore } from '../document';
import { announcements } from '../shell/announcements.svelte';
import { dialogs } from '../shell/dialogs.svelte';
import {
  closeProject,
  newProject,
  openProject,
  openProjectAt,
  runFileAction,
  saveProject,
  saveProjectAs
} from './fileActions.svelte';
import { recentProjects } from './recentProjects.svelte';
import { damagedSprites } from '../sprites/spriteImage.svelte';
import { damagedSpriteIds } from './commands';

type Handler = (args: Record<string, unknown>) => unknown;

/**
 * A stand-in for the desktop shell's command channel: each command answers from a handler, and
 * every call is recorded. Project files are JSON texts in `files`; their sprites in `fileSprites`.
 */
function installShell(overrides: Record<string, Handler> = {}) {
  const calls: { name: string; args: Record<string, unknown> }[] = [];
  const files = new Map<string, string>();
  const fileSprites = new Map<string, { id: number; width: number; height: number }[]>();
  const handlers: Record<string, Handler> = {
    read_author_secret: () => '0123456789abcdef0123456789abcdef',
    store_author_secret: () => null,
    author_public_id: () => 'f'.repeat(64),
    load_project: ({ path }) => {
      const text = files.get(path as string);
      if (text === undefined) throw 'Could not read the project file.';
      return text;
    },
    save_project: ({ path, projectJson }) => {
      files.set(path as string, projectJson as string);
      return null;
    },
    init_sprite_workspace: ({ nmbrPath }) => ({
      dir: '/cache/sprite-workspace/1',
      sprites: nmbrPath === null ? [] : (fileSprites.get(nmbrPath as string) ?? [])
    }),
    ...overrides
  };
  window.__NIMBREL__ = {
    invoke: async (name, args = {}) => {
      calls.push({ name, args });
      const handler = handlers[name];
      if (!handler) throw `no handler for ${name}`;
      return handler(args);
    },
    convertFileSrc: (path) => path
  };
  return { calls, files, fileSprites, handlers };
}

function projectText(title: string): string {
  const document = createProject();
  document.meta.rosterTitle = title;
  return JSON.stringify(document);
}

/** Opens a project the way the editor would have it before the step under test. */
async function openFirst(shell: ReturnType<typeof installShell>) {
  shell.files.set('/r/Old.nmbr', projectText('Old roster'));
  shell.fileSprites.set('/r/Old.nmbr', [{ id: 0, width: 16, height: 16 }]);
  expect(await openProjectAt('/r/Old.nmbr')).toEqual({ status: 'ok' });
  shell.calls.length = 0;
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.mocked(goto).mockClear();
  for (const item of [...recentProjects.items]) recentProjects.remove(item.path);
});

afterEach(() => {
  delete window.__NIMBREL__;
  vi.restoreAllMocks();
});

describe('file actions outside the desktop shell', () => {
  it.each([
    [newProject, 'create'],
    [openProject, 'open'],
    [() => openProjectAt('/r/a.nmbr'), 'open'],
    [closeProject, 'close'],
    [saveProject, 'save'],
    [saveProjectAs, 'save']
  ])('%o answers that it needs the desktop app to %s', async (action, verb) => {
    expect(await action()).toEqual({ status: 'error', message: `Run in the desktop app to ${verb} projects.` });
  });
});

describe('opening a project', () => {
  it('a file that is not a project changes nothing of the open one', async () => {
    const shell = installShell();
    await openFirst(shell);
    recentProjects.add('/r/x.nmbr', 'x');
    shell.handlers.load_project = () => {
      throw 'That file is not a valid Nimbrel project.';
    };

    const result = await openProjectAt('/r/x.nmbr');

    expect(result).toEqual({ status: 'error', message: 'Could not open "x". That file is not a valid Nimbrel project.' });
    expect(shell.calls.map((c) => c.name)).toEqual(['load_project']);
    expect(projectStore.currentPath).toBe('/r/Old.nmbr');
    expect(projectStore.data.meta.rosterTitle).toBe('Old roster');
    expect(recentProjects.items.map((i) => i.path)).toEqual(['/r/Old.nmbr']);
  });

  it('a file that breaks the roster rules leaves the open project, its titles and its folder as they were', async () => {
    const shell = installShell();
    await openFirst(shell);
    const broken = createProject();
    broken.meta.rosterTitle = 'Crafted';
    broken.eggs = Array.from({ length: 17 }, (_, id) => ({ id, name: 'Egg', baseSpriteId: null, hatchMonsterId: null, unlockCondition: null, authors: [] }));
    shell.files.set('/r/crafted.nmbr', JSON.stringify(broken));

    const result = await openProjectAt('/r/crafted.nmbr');

    expect(result).toEqual({ status: 'error', message: 'Could not open "crafted". That file is not a valid Nimbrel project.' });
    expect(shell.calls.map((c) => c.name)).toEqual(['load_project']);
    expect(projectStore.data.meta.rosterTitle).toBe('Old roster');
    expect(projectStore.currentPath).toBe('/r/Old.nmbr');
  });

  it('a document the store cannot take fails before the working folder is touched', async () => {
    const shell = installShell();
    await openFirst(shell);
    shell.files.set('/r/half.nmbr', JSON.stringify({ settings: { baseSpriteCount: 3 } }));

    const result = await openProjectAt('/r/half.nmbr');

    expect(result).toEqual({ status: 'error', message: 'Could not open "half". That file is not a valid Nimbrel project.' });
    expect(shell.calls.some((c) => c.name === 'init_sprite_workspace')).toBe(false);
  });

  it('prepares the open project again when the new one fails after emptying the working folder', async () => {
    const shell = installShell();
    await openFirst(shell);
    shell.files.set('/r/bad.nmbr', projectText('Bad'));
    shell.handlers.init_sprite_workspace = ({ nmbrPath }) => {
      if (nmbrPath === '/r/bad.nmbr') throw 'Could not prepare the sprite workspace.';
      return { dir: '/cache/sprite-workspace/1', sprites: shell.fileSprites.get(nmbrPath as string) ?? [] };
    };

    const result = await openProjectAt('/r/bad.nmbr');

    expect(result).toEqual({ status: 'error', message: 'Could not open "bad". Could not prepare the sprite workspace.' });
    expect(shell.calls.filter((c) => c.name === 'init_sprite_workspace').map((c) => c.args.nmbrPath)).toEqual([
      '/r/bad.nmbr',
      '/r/Old.nmbr'
    ]);
    expect(projectStore.currentPath).toBe('/r/Old.nmbr');
    expect(projectStore.data.sprites).toEqual([{ id: 0, width: 16, height: 16 }]);
    expect(projectStore.dirty).toBe(false);
  });

  it('closes the open project when its sprites cannot be prepared again either', async () => {
    const shell = installShell();
    await openFirst(shell);
    shell.files.set('/r/bad.nmbr', projectText('Bad'));
    shell.handlers.init_sprite_workspace = ({ nmbrPath }) => {
      if (nmbrPath !== null) throw 'Could not prepare the sprite workspace.';
      return { dir: '/cache/sprite-workspace/1', sprites: [] };
    };

    const result = await openProjectAt('/r/bad.nmbr');

    expect(result.status).toBe('error');
    expect((result as { message: string }).message).toBe(
      'Could not open "bad". Could not prepare the sprite workspace. "Old" was closed because its sprites could not be reloaded.'
    );
    expect(projectStore.currentPath).toBeNull();
    expect(goto).toHaveBeenLastCalledWith('/');
  });

  it('lists an opened project under its title, or its file name when untitled', async () => {
    const shell = installShell();
    shell.files.set('/r/Titled.nmbr', projectText('Spring Roster'));
    shell.files.set('/r/Plain.nmbr', projectText(''));
    await openProjectAt('/r/Titled.nmbr');
    await openProjectAt('/r/Plain.nmbr');
    expect(recentProjects.items.map((i) => i.name)).toEqual(['Plain', 'Spring Roster']);
    expect(goto).toHaveBeenLastCalledWith('/project');
  });
});

describe('one file action at a time', () => {
  it('ignores a save while an open waits for its dialog', async () => {
    let choose!: (path: string | null) => void;
    const shell = installShell({
      'plugin:dialog|open': () => new Promise((resolve) => (choose = resolve))
    });
    await openFirst(shell);
    projectStore.setRosterTitle('edited');

    const opening = runFileAction(openProject);
    await runFileAction(saveProject);
    expect(shell.calls.some((c) => c.name === 'save_project')).toBe(false);

    choose(null);
    await opening;
    await runFileAction(saveProject);
    expect(shell.calls.some((c) => c.name === 'save_project')).toBe(true);
  });

  it('an action that throws ends in the failure dialog and frees the file actions', async () => {
    const shell = installShell();
    await openFirst(shell);
    const notify = vi.spyOn(dialogs, 'notify').mockResolvedValue();
    await runFileAction(async () => {
      throw new Error('The import stopped because one of its dialogs failed.');
    });
    expect(notify).toHaveBeenCalledWith({
      title: 'Action failed',
      body: 'The import stopped because one of its dialogs failed.',
      kind: 'error'
    });
    await runFileAction(saveProject);
    expect(shell.calls.some((c) => c.name === 'save_project')).toBe(true);
  });

  it('shows a failure of a menu action in a dialog', async () => {
    projectStore.clear();
    installShell({ 'plugin:dialog|save': () => '/r/new.nmbr', save_project: () => { throw 'Could not save the project file.'; } });
    const notify = vi.spyOn(dialogs, 'notify').mockResolvedValue();
    await runFileAction(newProject);
    expect(notify).toHaveBeenCalledWith({ title: 'Action failed', body: 'Could not save the project file.', kind: 'error' });
  });
});

describe('saving', () => {
  it('Save As writes the new file, moves the project there and lists it', async () => {
    const shell = installShell({ 'plugin:dialog|save': () => '/r/Copy.nmbr' });
    await openFirst(shell);
    expect(await saveProjectAs()).toEqual({ status: 'ok' });
    expect(projectStore.currentPath).toBe('/r/Copy.nmbr');
    expect(JSON.parse(shell.files.get('/r/Copy.nmbr')!).meta.rosterTitle).toBe('Old roster');
    expect(recentProjects.items[0]).toMatchObject({ path: '/r/Copy.nmbr', name: 'Old roster' });
    expect(shell.calls.find((c) => c.name === 'plugin:dialog|save')!.args).toMatchObject({
      options: { title: 'Save Project As', defaultPath: '/r/Old.nmbr' }
    });
  });

  it('a save refused for damaged sprites keeps its sentence and marks every sprite the refusal lists', async () => {
    const sentence = 'Sprites 2, 9 and 12 are damaged; replace or clear them, then save again.';
    const shell = installShell();
    await openFirst(shell);
    projectStore.setSprites([0, 2, 9, 12].map((id) => ({ id, width: 16, height: 16 })));
    shell.handlers.save_project = () => {
      throw Object.assign(new Error(sentence), { detail: { damagedSpriteIds: [2, 9, 12] } });
    };
    expect(await saveProject()).toEqual({ status: 'error', message: sentence });
    expect(damagedSprites.ids()).toEqual([2, 9, 12]);
    expect(projectStore.dirty).toBe(true);
  });

  it.each([
    ['the ids beside the sentence', Object.assign(new Error('x'), { detail: { damagedSpriteIds: [4, 70000] } }), [4, 70000]],
    ['a plain sentence', 'Could not save the project file.', []],
    ['an error without data', new Error('Could not save the project file.'), []],
    ['data of another shape', Object.assign(new Error('x'), { detail: { damagedSpriteIds: ['4', 1.5, 6] } }), [6]]
  ])('damaged sprites of a refused save: %s', (_name, error, ids) => {
    expect(damagedSpriteIds(error)).toEqual(ids);
  });

  it.each([
    ['the working folder cannot be prepared', 'init_sprite_workspace', 'Could not prepare the sprite workspace.'],
    ['the file cannot be written', 'save_project', 'Could not save the project file.']
  ])('when a new project fails because %s, the open project and its draft stay in place', async (_, command, sentence) => {
    const shell = installShell({ 'plugin:dialog|save': () => '/r/Fresh.nmbr' });
    await openFirst(shell);
    projectStore.setRosterTitle('Draft title');
    const fail = shell.handlers[command];
    shell.handlers[command] = (args) => {
      if (args.nmbrPath === null || args.path === '/r/Fresh.nmbr') throw sentence;
      return fail(args);
    };

    const result = await newProject();

    expect(result).toMatchObject({ status: 'error', message: expect.stringMatching(new RegExp(`^${sentence}`)) });
    expect([projectStore.currentPath, projectStore.data.meta.rosterTitle, projectStore.dirty]).toEqual([
      '/r/Old.nmbr',
      'Draft title',
      true
    ]);
    expect(projectStore.data.sprites).toEqual([{ id: 0, width: 16, height: 16 }]);
    expect(shell.calls.at(-1)).toMatchObject({ name: 'init_sprite_workspace', args: { nmbrPath: '/r/Old.nmbr' } });
    await saveProject();
    expect(JSON.parse(shell.files.get('/r/Old.nmbr')!).meta.rosterTitle).toBe('Draft title');
    expect(shell.files.has('/r/Fresh.nmbr')).toBe(false);
  });

  it('a close whose working folder cannot be emptied still closes, and says why', async () => {
    const shell = installShell();
    await openFirst(shell);
    shell.handlers.init_sprite_workspace = () => {
      throw 'Could not prepare the sprite workspace.';
    };
    expect(await closeProject()).toEqual({ status: 'error', message: 'Could not prepare the sprite workspace.' });
    expect([projectStore.currentPath, projectStore.monsterCount, projectStore.data.meta.rosterTitle]).toEqual([null, 0, '']);
    expect(goto).toHaveBeenLastCalledWith('/');
  });

  const written: Handler = () => null;
  const refused: Handler = () => {
    throw 'Could not save the project file.';
  };
  const saidText = () => announcements.current?.text ?? null;
  it.each([
    ['Save', saveProject, '/r/Said.nmbr', written, 'Project saved.'],
    ['Save As', saveProjectAs, '/r/Said.nmbr', written, 'Project saved.'],
    ['a refused Save', saveProject, '/r/Said.nmbr', refused, null],
    ['a refused Save As', saveProjectAs, '/r/Said.nmbr', refused, null],
    ['a cancelled Save As', saveProjectAs, null, written, null]
  ] as const)('%s is said to assistive tools only when the file was written', async (_name, action, chosen, save, said) => {
    const shell = installShell({ 'plugin:dialog|save': () => chosen });
    await openFirst(shell);
    shell.handlers.save_project = save;
    announcements.current = null;
    await action();
    expect(saidText()).toBe(said);
  });

  it('a new project exists on disk at once, listed under its file name', async () => {
    const shell = installShell({ 'plugin:dialog|save': () => '/r/Fresh.nmbr' });
    expect(await newProject()).toEqual({ status: 'ok' });
    expect(shell.files.has('/r/Fresh.nmbr')).toBe(true);
    expect(projectStore.dirty).toBe(false);
    expect(recentProjects.items[0]).toMatchObject({ path: '/r/Fresh.nmbr', name: 'Fresh' });
  });
});
