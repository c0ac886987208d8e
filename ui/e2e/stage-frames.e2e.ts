import { expect, test, type Page } from '@playwright/test';
import { fileURLToPath } from 'node:url';
import { fakeHost, signInPreview } from './mainWindowSession';

/** Counts animation-frame callbacks from the document's start. */
async function countFrames(page: Page) {
  await page.addInitScript(() => {
    const request = window.requestAnimationFrame.bind(window);
    const counted = window as unknown as { framesSeen: number };
    counted.framesSeen = 0;
    window.requestAnimationFrame = (cb) =>
      request((t) => {
        counted.framesSeen += 1;
        cb(t);
      });
  });
}

const framesSeen = (page: Page) => page.evaluate(() => (window as unknown as { framesSeen: number }).framesSeen);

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
    // Let the pause's own redraw and the line's transitions finish.
    await page.waitForTimeout(700);
    const paused = await framesSeen(page);
    await page.waitForTimeout(1500);
    expect(await framesSeen(page)).toBe(paused);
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
