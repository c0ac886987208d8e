import { expect, test, type Browser, type Page } from '@playwright/test';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { fakeHost } from './mainWindowSession';

const stamp = (i: number) =>
  `[${String(Math.floor(i / 6000) % 100).padStart(2, '0')}:${String(Math.floor(i / 100) % 60).padStart(2, '0')}.${String(i % 100).padStart(2, '0')}]`;
const ordinaryLines = (count: number, pad = '') => Array.from({ length: count }, (_, i) => `${stamp(i)}line ${i}${pad}`).join('\n');

/** A word-time tag every 10 ms from 0:00 (`<m:ss.cc>`). */
const wordStamp = (i: number) => `<${Math.floor(i / 6000)}:${String(Math.floor(i / 100) % 60).padStart(2, '0')}.${String(i % 100).padStart(2, '0')}>`;
const TOO_LONG = 'These lyrics are too long for one song, so only the first 2,000 lines are shown.';
const IMPORTED = 'Imported. This song will use these lyrics from now on.';

/** The hostile shapes of an import that fit the file limit, and the notice each ends with. */
const HOSTILE_IMPORTS: [string, string, string][] = [
  ['20,000 line tags on one line (200 kB)', `${Array.from({ length: 20_000 }, (_, i) => stamp(i)).join('')}la la la`, TOO_LONG],
  ['19,000 ordinary lines (250 kB)', Array.from({ length: 19_000 }, (_, i) => `[${Math.floor(i / 60)}:${String(i % 60).padStart(2, '0')}]la`).join('\n'), TOO_LONG],
  // One line of 20,000 parts: in one unbreakable row, and as 20,000 words wrapping into hundreds of rows.
  ['20,000 word-time tags on one line (220 kB)', `[0:00.00]${Array.from({ length: 20_000 }, (_, i) => `${wordStamp(i)}a`).join('')}`, IMPORTED],
  ['20,000 words with word-time tags on one line (240 kB)', `[0:00.00]${Array.from({ length: 20_000 }, (_, i) => `${wordStamp(i)}a `).join('')}`, IMPORTED],
];

/** Records the length of every lyrics text the page hands to a worker. */
async function watchWorkerJobs(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const jobs: number[] = [];
    (window as unknown as { workerJobs: number[] }).workerJobs = jobs;
    const prototype = Worker.prototype as unknown as { postMessage: (message: unknown, ...rest: unknown[]) => void };
    const post = prototype.postMessage;
    prototype.postMessage = function (this: unknown, message: unknown, ...rest: unknown[]) {
      const input = (message as { input?: { lrc?: unknown; text?: unknown } } | null)?.input;
      const text = input?.lrc ?? input?.text;
      if (typeof text === 'string') jobs.push(text.length);
      post.call(this, message, ...rest);
    };
  });
}

const workerJobs = (page: Page) => page.evaluate(() => (window as unknown as { workerJobs: number[] }).workerJobs);

interface Task {
  name: string;
  cpuMs: number;
}

/**
 * The longest task of the page's main thread while `during` runs, in thread CPU time: a loaded machine
 * stretches wall time, not the work a task does.
 */
async function longestMainThreadTask(browser: Browser, page: Page, during: () => Promise<void>): Promise<Task> {
  await browser.startTracing(page, { categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline'] });
  await during();
  const trace = JSON.parse((await browser.stopTracing()).toString('utf8')) as {
    traceEvents: { name: string; ph: string; pid: number; tid: number; tdur?: number; args?: { name?: string } }[];
  };
  const mainThreads = new Set(
    trace.traceEvents
      .filter((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain')
      .map((e) => `${e.pid}:${e.tid}`),
  );
  let longest: Task = { name: 'none', cpuMs: 0 };
  for (const e of trace.traceEvents) {
    if (e.ph !== 'X' || e.tdur === undefined || !mainThreads.has(`${e.pid}:${e.tid}`)) continue;
    if (e.name !== 'RunTask' && e.name !== 'ThreadControllerImpl::RunTask') continue;
    if (e.tdur / 1000 > longest.cpuMs) longest = { name: e.name, cpuMs: e.tdur / 1000 };
  }
  return longest;
}

test.describe('lyrics beyond the limits (host stand-in)', () => {
  for (const [name, text, notice] of HOSTILE_IMPORTS) {
    test(`importing ${name} is parsed in the lyrics worker, never holds the window, and shows its lines with a notice`, async ({
      page,
      browser,
    }) => {
      await watchWorkerJobs(page);
      await fakeHost(page);
      await page.goto('./');
      await expect(page.getByTestId('stage-error')).toBeVisible();
      const picker = page.getByTestId('stage-error').getByTestId('lrc-picker');
      const longest = await longestMainThreadTask(browser, page, async () => {
        await picker.setInputFiles({ name: 'hostile.lrc', mimeType: 'text/plain', buffer: Buffer.from(text) });
        await expect(page.getByTestId('toast')).toHaveText(notice);
        await expect(page.locator('.line').first()).toBeVisible();
        await expect(page.locator('.line.current')).toHaveCount(1);
      });
      // A frame every 100 ms at worst: no task of the window's thread may work longer than that.
      expect(longest.cpuMs, `a ${longest.name} of ${longest.cpuMs.toFixed(1)} ms`).toBeLessThanOrEqual(100);
      expect(await workerJobs(page)).toEqual([text.length]);
      await expect(page.getByTestId('origin')).toHaveText('Lyrics: your .lrc');
      // Still usable: the import can be taken back at once.
      await page.getByRole('button', { name: 'Remove import' }).click();
      await expect(page.getByTestId('stage-error')).toBeVisible();
    });
  }
});

/** A library on 127.0.0.1 whose /search answers what the test sets; /get finds nothing. */
class HostileLibrary {
  answer = '[]';
  private server: Server = createServer((req, res) => {
    if (!(req.url ?? '').startsWith('/api/search')) return res.writeHead(404, { 'Access-Control-Allow-Origin': '*' }).end('{}');
    res.writeHead(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' }).end(this.answer);
  });

  async start(): Promise<string> {
    await new Promise<void>((resolve) => this.server.listen(0, '127.0.0.1', resolve));
    return `http://127.0.0.1:${(this.server.address() as AddressInfo).port}/api`;
  }

  stop(): Promise<void> {
    return new Promise((resolve) => this.server.close(() => resolve()));
  }
}

/** The host stand-in's HTTP requests to LRCLIB go to `base` instead, through the page's own fetch. */
async function routeLibraryTo(page: Page, base: string): Promise<void> {
  await page.addInitScript((library) => {
    const host = (window as unknown as { __CANTORA_IPC__: { invoke(name: string, args: unknown): Promise<unknown> } }).__CANTORA_IPC__;
    const invoke = host.invoke.bind(host);
    host.invoke = async (name, args) => {
      if (name !== 'http.fetch') return invoke(name, args);
      const request = args as { url: string; method: string; headers: [string, string][] };
      const url = new URL(request.url);
      const response = await fetch(`${library}${url.pathname.replace(/^.*\/api/, '')}${url.search}`);
      const bytes = new Uint8Array(await response.arrayBuffer());
      let binary = '';
      for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      const headers: [string, string][] = [];
      response.headers.forEach((value, key) => headers.push([key, value]));
      return { status: response.status, statusText: response.statusText, url: request.url, headers, body: btoa(binary) };
    };
  }, base);
}

const record = (syncedLyrics: string) => ({ id: 77, trackName: 'Morning Light', artistName: 'The Testers', duration: 180, syncedLyrics });

test.describe('library answers beyond the limits (host stand-in, a library on 127.0.0.1)', () => {
  const library = new HostileLibrary();
  let base = '';
  test.beforeAll(async () => {
    base = await library.start();
  });
  test.afterAll(() => library.stop());

  test('a 1 MB record of 60,000 lines shows its first 2,000 lines with a notice, and "Wrong lyrics?" answers', async ({ page }) => {
    library.answer = JSON.stringify([record(ordinaryLines(60_000))]);
    await fakeHost(page);
    await routeLibraryTo(page, base);
    await page.goto('./');
    await expect(page.getByTestId('toast')).toHaveText(
      'These lyrics are too long for one song, so only the first 2,000 lines are shown.',
    );
    // The record is kept from its start: the line at index i reads "line i" (the stage draws a window of lines).
    const current = page.locator('.line.current');
    await expect(current).toHaveCount(1);
    const drawn = await current.evaluate((el) => ({ index: el.getAttribute('data-line'), text: el.textContent }));
    expect(drawn.text).toBe(`line ${drawn.index}`);
    await expect(page.getByTestId('origin')).toHaveText('Lyrics: LRCLIB');
    await page.getByRole('button', { name: 'Wrong lyrics?' }).click();
    await expect(page.getByRole('dialog', { name: 'Lyrics from LRCLIB' })).toBeVisible();
  });

  for (const [name, answer] of [
    ['a 5 MB answer with one 120,000-line record', () => JSON.stringify([record(ordinaryLines(120_000, ' la'.repeat(8)))])],
    ['one record where a list belongs', () => JSON.stringify(record('[00:01.00]hello'))],
  ] as const) {
    test(`${name} reads as not understood, not as an unreachable library`, async ({ page }) => {
      library.answer = answer();
      await fakeHost(page);
      await routeLibraryTo(page, base);
      await page.goto('./');
      const error = page.getByTestId('stage-error');
      await expect(error).toContainText('LRCLIB sent an answer Cantora couldn’t understand. Try again later.');
      await expect(error).not.toContainText('Can’t reach');
      await expect(error.getByRole('button', { name: 'Retry' })).toBeEnabled();
    });
  }
});
