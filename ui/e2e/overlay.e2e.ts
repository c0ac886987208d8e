import { expect, test, type Page } from '@playwright/test';
import { sungShare } from './fillShare';

/** The current overlay row's text and the share its sung layers uncover. */
async function current(page: Page) {
  const text = await page.evaluate(() => document.querySelector('[data-testid="overlay-current"] .ov-base')?.textContent ?? null);
  return { text, fill: await sungShare(page, '[data-testid="overlay-current"]') };
}

test.describe('the overlay page in the browser preview', () => {
  test('plays the demo on its own and fills the current line; the toolbar comes with the pointer', async ({ page }, info) => {
    await page.goto('./index.html?overlay=1');
    await expect(page.getByTestId('overlay-current')).toBeVisible({ timeout: 15_000 });
    await expect.poll(async () => (await current(page)).fill, { timeout: 20_000 }).toBeGreaterThan(0);
    expect((await current(page)).text).toBeTruthy();
    await expect(page.getByTestId('overlay-next')).toBeVisible();
    await expect(page.getByTestId('overlay-toolbar')).toHaveCount(0);
    await page.getByTestId('overlay-box').hover();
    await page.mouse.move(500, 620);
    await expect(page.getByTestId('overlay-toolbar')).toBeVisible();
    await expect(page.getByTestId('overlay-toolbar').locator('button')).toHaveCount(11);
    await page.screenshot({ path: info.outputPath('overlay-preview-black.png') });

    await page.getByTestId('overlay-backing').click();
    await page.getByTestId('overlay-darker').click();
    await page.screenshot({ path: info.outputPath('overlay-preview-theme.png') });
    await page.getByTestId('overlay-twoLine').click();
    await expect(page.locator('.ov-lyric')).toHaveCount(2);
    await page.screenshot({ path: info.outputPath('overlay-preview-two-lines.png') });
  });

  test('"Fill word by word" fills a whole word at a time and is kept across a reload', async ({ page }) => {
    await page.goto('./index.html?overlay=1');
    await expect.poll(async () => (await current(page)).fill, { timeout: 20_000 }).toBeGreaterThan(0);
    await page.getByTestId('overlay-box').hover();
    await page.getByTestId('overlay-byWord').click();
    await expect(page.getByTestId('overlay-byWord')).toHaveAttribute('aria-pressed', 'true');
    // Sampled for a second and a half, the sung share only ever stands at a word's end.
    const ends = await page.evaluate(() => {
      const row = document.querySelector('[data-testid="overlay-current"] .ov-base')!;
      const layers = row.parentElement!.querySelector<HTMLElement>('.fill-layers')!;
      const band = layers.querySelector<HTMLElement>('.fill-sung');
      // The band's own left edge, before its move.
      const left = layers.getBoundingClientRect().left + (band ? parseFloat(band.style.left) : 0);
      return [...row.querySelectorAll('[data-seg]')].map((p) => Math.round(p.getBoundingClientRect().right - left));
    });
    const seen = new Set<number>();
    for (let i = 0; i < 15; i++) {
      seen.add(
        await page.evaluate(() => {
          const band = document.querySelector<HTMLElement>('[data-testid="overlay-current"] .fill-sung');
          return band ? Math.round(band.offsetWidth + new DOMMatrix(getComputedStyle(band).transform).m41) : -1;
        }),
      );
      await page.waitForTimeout(100);
    }
    const atWordEnd = (x: number) => x === 0 || ends.some((end) => Math.abs(end - x) <= 1) || x >= Math.max(...ends);
    expect([...seen].filter((x) => !atWordEnd(x))).toEqual([]);
    await page.reload();
    await expect.poll(() => page.evaluate(() => JSON.parse(localStorage.getItem('cantora.overlay') ?? '{}').state?.fill)).toBe('word');
  });

  test('A+ persists under its own key across a reload, and the main settings stay untouched', async ({ page }) => {
    await page.goto('./index.html?overlay=1');
    await page.getByTestId('overlay-box').hover();
    for (let i = 0; i < 4; i++) await page.getByTestId('overlay-bigger').click();
    const stored = await page.evaluate(() => [localStorage.getItem('cantora.overlay'), localStorage.getItem('cantora.settings')]);
    expect(JSON.parse(stored[0]!)).toMatchObject({ state: { fontSize: 38 }, version: 1 });
    const settingsBefore = stored[1];
    await page.reload();
    await expect(page.locator('.ov-wrap')).toHaveCSS('--ov-fs', '38px');
    expect(await page.evaluate(() => localStorage.getItem('cantora.settings'))).toBe(settingsBefore);
  });

  test('the toolbar hides 0.6 s after the pointer leaves and stays while it rests on it', async ({ page }) => {
    await page.goto('./index.html?overlay=1');
    await page.getByTestId('overlay-box').hover();
    await page.getByTestId('overlay-fainter').hover();
    await page.waitForTimeout(3000);
    await expect(page.getByTestId('overlay-toolbar')).toBeVisible();
    await page.mouse.move(5, 5);
    await expect(page.getByTestId('overlay-toolbar')).toHaveCount(0, { timeout: 1500 });
  });
});
