import { expect, test, type Page } from '@playwright/test';
import { fileURLToPath } from 'node:url';
import { fakeHost, signInPreview } from './mainWindowSession';

type Counted = { framesSeen: number; framesAsked: Set<number>; browserFrames: (n: number) => Promise<void> };

/** Counts the document's animation-frame callbacks from its start and keeps the ones it still waits for; the
 * browser's own frames stay reachable, uncounted, to watch for a number of them. */
async function countFrames(page: Page) {
  await page.addInitScript(() => {
    const request = window.requestAnimationFrame.bind(window);
    const cancel = window.cancelAnimationFrame.bind(window);
    const counted = window as unknown as Counted;
    counted.framesSeen = 0;
    counted.framesAsked = new Set();
    counted.browserFrames = (n) => new Promise((done) => {
      const next = () => (--n <= 0 ? done() : request(next));
      request(next);
    });
    window.requestAnimationFrame = (cb) => {
      const id = request((t) => {
        counted.framesAsked.delete(id);
        counted.framesSeen += 1;
        cb(t);
      });
      counted.framesAsked.add(id);
      return id;
    };
    window.cancelAnimationFrame = (id) => {
      counted.framesAsked.delete(id);
      cancel(id);
    };
  });
}

const framesSeen = (page: Page) => page.evaluate(() => (window as unknown as Counted).framesSeen);
const framesAsked = (page: Page) => page.evaluate(() => (window as unknown as Counted).framesAsked.size);

/** Load states of the bundled Japanese lyric font's faces. */
const japaneseFont = (page: Page) =>
  page.evaluate(() => [...document.fonts].filter((f) => f.family.includes('Zen Kaku Gothic New')).map((f) => f.status));

test.describe('stage frames and fonts', () => {
  test('the demo asks for frames while it sings and none once paused', async ({ page }) => {
    await countFrames(page);
    await signInPreview(page);
    await page.goto('./');
    await page.getByRole('button', { name: 'Try the demo song' }).click();
    await expect(page.locator('.line').first()).toHaveClass(/current/, { timeout: 10_000 });
    const singing = await framesSeen(page);
    await expect.poll(() => framesSeen(page)).toBeGreaterThan(singing + 5);

    await page.getByRole('button', { name: 'Play / pause (Space)' }).click();
    await expect(page.getByRole('button', { name: 'Play / pause (Space)' })).toHaveAttribute('data-playing', 'false');
    // The pause's own redraw and the line's transitions finish; then the browser draws on and the document
    // asks for nothing more over 90 of its frames.
    await expect.poll(() => framesAsked(page)).toBe(0);
    const paused = await framesSeen(page);
    await page.evaluate(() => (window as unknown as Counted).browserFrames(90));
    expect(await framesSeen(page)).toBe(paused);
    expect(await framesAsked(page)).toBe(0);
  });

  test('the Japanese lyric font loads for Japanese lyrics only', async ({ page }) => {
    await signInPreview(page);
    await page.goto('./');
    await expect(page.getByRole('button', { name: 'Try the demo song' })).toBeVisible();
    await page.evaluate(() => document.fonts.ready);
    expect(await japaneseFont(page)).not.toContain('loaded');

    await page.getByRole('button', { name: 'Try the demo song' }).click();
    await expect(page.locator('.line')).toHaveCount(8);
    await expect.poll(() => japaneseFont(page)).toContain('loaded');
  });

  test('English lyrics never load the Japanese font', async ({ page }) => {
    await fakeHost(page);
    await page.goto('./');
    await page.getByTestId('transport').getByTestId('lrc-picker').setInputFiles(fileURLToPath(new URL('./fixtures/import/synced.lrc', import.meta.url)));
    await expect(page.locator('.line')).toHaveCount(3);
    await page.evaluate(() => document.fonts.ready);
    expect(await japaneseFont(page)).not.toContain('loaded');
  });
});
