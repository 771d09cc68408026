import { describe, expect, it } from 'vitest';
import type { LinkedBinStatus } from './linkedBin.svelte';
import {
  DISMISSED_BIN_REMINDER_KEY,
  DISMISSED_NAME_REMINDER_KEY,
  firmwareReminderVariant,
  runStartupReminders,
  type ReminderClose
} from './startupReminders';

describe('firmware reminder variant', () => {
  it.each([
    ['ok', null, null],
    ['unset', null, 'none'],
    ['missing', null, 'none'],
    ['unsigned', null, 'unrecognized'],
    ['appTooOld', null, 'unrecognized'],
    ['binTooOld', null, 'unrecognized'],
    ['missing', '1', null],
    ['missing', 'true', 'none'],
    ['unsigned', ' 1', 'unrecognized']
  ] as const)('%s, dismissed %j: %j', (status, dismissed, variant) => {
    expect(firmwareReminderVariant(status, dismissed)).toBe(variant);
  });
});

/** Runs one start and records every step in order. */
async function start(options: {
  status: LinkedBinStatus;
  name?: string;
  stored?: Record<string, string>;
  firmware?: ReminderClose;
  nameAnswer?: ReminderClose;
  linkedTo?: LinkedBinStatus;
  desktop?: boolean;
}) {
  const steps: string[] = [];
  const local = new Map(Object.entries(options.stored ?? {}));
  let status: LinkedBinStatus = 'unset';
  const later = { answer: 'later', dontRemindAgain: false } as const;
  await runStartupReminders({
    isDesktop: () => options.desktop ?? true,
    validateLink: async () => {
      steps.push('validate');
      status = options.status;
    },
    linkStatus: () => status,
    authorName: () => options.name ?? '',
    readLocal: (key) => local.get(key) ?? null,
    writeLocal: (key, value) => void local.set(key, value),
    askFirmware: async (variant) => {
      steps.push(`ask firmware (${variant})`);
      return options.firmware ?? later;
    },
    askName: async () => {
      steps.push('ask name');
      return options.nameAnswer ?? later;
    },
    linkBinFile: async () => {
      // The file dialog: the name question must not open before it has closed.
      await new Promise((r) => setTimeout(r, 0));
      steps.push('link file');
      if (options.linkedTo) status = options.linkedTo;
    },
    showAuthorSettings: () => void steps.push('author settings')
  });
  return { steps, local };
}

describe('start-up reminders', () => {
  const accept = { answer: 'accept', dontRemindAgain: false } as const;

  it.each([
    ['a good link and a name', { status: 'ok', name: 'Ana' }, ['validate']],
    ['a good link, no name', { status: 'ok' }, ['validate', 'ask name']],
    ['no link, a name', { status: 'unset', name: 'Ana' }, ['validate', 'ask firmware (none)']],
    ['a refused link, no name', { status: 'appTooOld' }, ['validate', 'ask firmware (unrecognized)', 'ask name']],
    [
      'Link .bin, then the name',
      { status: 'missing', firmware: accept, linkedTo: 'ok' },
      ['validate', 'ask firmware (none)', 'link file', 'ask name']
    ],
    ['Set name', { status: 'ok', nameAnswer: accept }, ['validate', 'ask name', 'author settings']],
    [
      'both silenced',
      { status: 'missing', stored: { [DISMISSED_BIN_REMINDER_KEY]: '1', [DISMISSED_NAME_REMINDER_KEY]: '1' } },
      ['validate']
    ],
    ['outside the desktop shell', { status: 'missing', desktop: false }, []]
  ] as const)('%s', async (_, options, steps) => {
    expect((await start(options)).steps).toEqual(steps);
  });

  it.each([
    [{ answer: 'later', dontRemindAgain: true }, '1'],
    [{ answer: 'accept', dontRemindAgain: true }, '1'],
    [{ answer: 'later', dontRemindAgain: false }, undefined]
  ] as const)('closing %j stores %j for both questions', async (close, stored) => {
    const { local } = await start({ status: 'unsigned', firmware: close, nameAnswer: close });
    expect(local.get(DISMISSED_BIN_REMINDER_KEY)).toBe(stored);
    expect(local.get(DISMISSED_NAME_REMINDER_KEY)).toBe(stored);
  });
});
