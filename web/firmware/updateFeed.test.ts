import { afterEach, describe, expect, it, vi } from 'vitest';
import { FEED_MAX_BYTES, FEED_TIMEOUT_MS, fetchUpdateInfo, readFeedBody } from './updateFeed';

const URL_OK = 'https://nimbrel.example.org/download';

describe('feed body', () => {
  it.each([
    ['null', null],
    ['a number', 7],
    ['a text', '{"version":"9.9.9"}'],
    ['an array', [{ version: '9.9.9', url: URL_OK }]],
    ['no version', { url: URL_OK }],
    ['a numeric version', { version: 9, url: URL_OK }],
    ['no url', { version: '9.9.9' }],
    ['a plain-HTTP url', { version: '9.9.9', url: 'http://nimbrel.example.org/download' }],
    ['an upper-case scheme', { version: '9.9.9', url: 'HTTPS://nimbrel.example.org/download' }],
    ['a leading blank', { version: '9.9.9', url: ' https://nimbrel.example.org/download' }],
    ['a scheme-relative url', { version: '9.9.9', url: '//nimbrel.example.org/download' }]
  ])('%s is an error', (_, body) => {
    expect(readFeedBody(body, '0.1.1')).toEqual({ status: 'error' });
  });

  it.each([
    ['0.1.1', '0.1.1'],
    ['0.1.0', '0.1.1'],
    ['0.1.1-rc1', '0.1.1'],
    ['0.2.x', '0.1.1'],
    ['0.1.2', '0.1.2+build9']
  ])('version %j while %j runs is current', (version, running) => {
    expect(readFeedBody({ version, url: URL_OK }, running)).toEqual({ status: 'current' });
  });

  it('offers a newer version, with notes only when they are a text', () => {
    expect(readFeedBody({ version: '0.1.2-beta', url: URL_OK, notes: 'Fixes.', extra: 1 }, '0.1.1')).toEqual({
      status: 'update',
      info: { version: '0.1.2-beta', url: URL_OK, notes: 'Fixes.' }
    });
    const noNotes = readFeedBody({ version: '0.2.0', url: URL_OK, notes: ['Fixes.'] }, '0.1.1');
    expect(noNotes).toEqual({ status: 'update', info: { version: '0.2.0', url: URL_OK } });
    expect('notes' in (noNotes as { info: object }).info).toBe(false);
  });

  it('compares with the program version by default', () => {
    expect(readFeedBody({ version: '0.1.1', url: URL_OK })).toEqual({ status: 'current' });
    expect(readFeedBody({ version: '0.1.2', url: URL_OK }).status).toBe('update');
  });
});

describe('fetchUpdateInfo', () => {
  afterEach(() => vi.useRealTimers());

  const answering = (status: number, body: string) =>
    vi.fn(async () => new Response(status === 204 ? null : body, { status }));

  it('asks with the cache bypassed and reads the answer', async () => {
    const fetchFeed = answering(200, JSON.stringify({ version: '0.3.0', url: URL_OK }));
    expect(await fetchUpdateInfo('http://feed/version.json', fetchFeed)).toEqual({
      status: 'update',
      info: { version: '0.3.0', url: URL_OK }
    });
    expect(fetchFeed).toHaveBeenCalledWith('http://feed/version.json', expect.objectContaining({ cache: 'no-store' }));
  });

  it.each([
    ['a 404', answering(404, JSON.stringify({ version: '0.3.0', url: URL_OK }))],
    ['a 300', answering(300, JSON.stringify({ version: '0.3.0', url: URL_OK }))],
    ['a 204 without a body', answering(204, '')],
    ['a body that is not JSON', answering(200, '<html>')],
    ['a body past the cap', answering(200, JSON.stringify({ version: '0.3.0', url: URL_OK, notes: 'x'.repeat(FEED_MAX_BYTES) }))],
    ['a body that is no UTF-8', vi.fn(async () => new Response(new Uint8Array([0x7b, 0xff, 0x7d]), { status: 200 }))],
    ['a failed request', vi.fn(async () => Promise.reject(new TypeError('Load failed')))]
  ])('%s is an error', async (_, fetchFeed) => {
    expect(await fetchUpdateInfo('http://feed/version.json', fetchFeed)).toEqual({ status: 'error' });
  });

  /** A server that never answers: the request ends only when it is aborted. */
  function stalling(stage: 'headers' | 'body') {
    return vi.fn(
      (_: unknown, init?: RequestInit) =>
        new Promise<Response>((resolve, reject) => {
          const aborted = () => reject(new DOMException('aborted', 'AbortError'));
          if (stage === 'headers') return init!.signal!.addEventListener('abort', aborted);
          const body = new ReadableStream({
            start(controller) {
              init!.signal!.addEventListener('abort', () => controller.error(new DOMException('aborted', 'AbortError')));
            }
          });
          resolve(new Response(body, { status: 200 }));
        })
    );
  }

  it.each(['headers', 'body'] as const)('gives up when the %s do not come in time', async (stage) => {
    vi.useFakeTimers();
    const result = fetchUpdateInfo('http://feed/version.json', stalling(stage));
    let settled = false;
    void result.then(() => (settled = true));
    await vi.advanceTimersByTimeAsync(FEED_TIMEOUT_MS - 1);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await result).toEqual({ status: 'error' });
  });

  it('stops reading an endless body at the cap, long before it ends', async () => {
    let pulled = 0;
    const endless = new ReadableStream<Uint8Array>({
      pull(controller) {
        pulled++;
        controller.enqueue(new Uint8Array(1024).fill(0x20));
      }
    });
    const fetchFeed = vi.fn(async () => new Response(endless, { status: 200 }));
    expect(await fetchUpdateInfo('http://feed/version.json', fetchFeed)).toEqual({ status: 'error' });
    expect(pulled).toBeLessThan(FEED_MAX_BYTES / 1024 + 4);
  });

  it('gives up on a body whose stream ignores the abort', async () => {
    vi.useFakeTimers();
    const deaf = new ReadableStream<Uint8Array>({ start() {} });
    const result = fetchUpdateInfo('http://feed/version.json', vi.fn(async () => new Response(deaf, { status: 200 })));
    await vi.advanceTimersByTimeAsync(FEED_TIMEOUT_MS);
    expect(await result).toEqual({ status: 'error' });
  });
});
