import { expect, test, type Page } from '@playwright/test';
import { sungShare } from './fillShare';
import { fileURLToPath } from 'node:url';
import { fakeHost, signInPreview } from './mainWindowSession';

const fixture = (name: string) => fileURLToPath(new URL(`./fixtures/import/${name}`, import.meta.url));

/** Middle of the current line as a share of the stage height. */
async function currentLineCentre(page: Page): Promise<number | null> {
  return page.evaluate(() => {
    const stage = document.querySelector('.stage')?.getBoundingClientRect();
    const line = (document.querySelector('.line.current') ?? document.querySelector('.line'))?.getBoundingClientRect();
    if (!stage || !line) return null;
    return (line.top + line.height / 2 - stage.top) / stage.height;
  });
}

/** The share of the current line its sung layers uncover. */
const currentFill = (page: Page) => sungShare(page, '.lines');

async function startDemo(page: Page) {
  const signedIn = await signInPreview(page);
  await page.goto('./');
  await expect(page.getByTestId('main-view')).toBeVisible();
  // A session resumed without the service shows the offline chip; a real one does not.
  await expect(page.getByText('Offline', { exact: true })).toHaveCount(signedIn === 'offline' ? 1 : 0);
  await expect(page.getByTestId('avatar')).toHaveText(signedIn === 'offline' ? 'M' : 'D');
  await expect(page.getByTestId('stage-preview')).toBeVisible();
  await page.screenshot({ animations: 'disabled', path: test.info().outputPath('stage-preview.png') });
  await page.getByRole('button', { name: 'Try the demo song' }).click();
  await expect(page.getByTestId('line-list')).toBeVisible();
}

test.describe('main window in the browser preview', () => {
  test('the demo song sings along: lines fill, sit at 42 %, seek on click, pause on Space, shift with [ also after a click on a button', async ({ page }, info) => {
    await startDemo(page);
    await expect(page.getByTestId('origin')).toHaveText('Original demo lyrics');
    await expect(page.getByTestId('now-playing')).toContainText('焼きたての朝');
    await expect(page.getByRole('button', { name: 'End demo' })).toBeVisible();
    await expect(page.locator('.line')).toHaveCount(8);

    // The first line becomes current at 1.85 s and fills as the song goes on.
    await expect(page.locator('.line').first()).toHaveClass(/current/, { timeout: 10_000 });
    await expect.poll(() => currentFill(page), { timeout: 10_000 }).toBeGreaterThan(0.05);
    await expect.poll(() => currentLineCentre(page)).toBeCloseTo(0.42, 2);
    await page.screenshot({ animations: 'disabled', path: info.outputPath('main-demo-strawberry.png') });

    // A click on the fifth line (25.6 s) seeks to 25.3 s; it becomes current 0.15 s before its start.
    await page.locator('.line').nth(4).click();
    await expect(page.getByTestId('elapsed')).toHaveText('0:25');
    await expect(page.locator('.line').nth(4)).toHaveClass(/current/);
    await expect(page.locator('.line').nth(3)).toHaveClass(/past/);
    await expect.poll(() => currentLineCentre(page)).toBeCloseTo(0.42, 2);

    // Space pauses the demo.
    const play = page.getByRole('button', { name: 'Play / pause (Space)' });
    await expect(play).toHaveAttribute('data-playing', 'true');
    await page.keyboard.press('Space');
    await expect(play).toHaveAttribute('data-playing', 'false');
    const paused = await page.getByTestId('elapsed').textContent();
    await page.keyboard.press('Space');
    await expect(play).toHaveAttribute('data-playing', 'true');
    expect(paused).toMatch(/^0:2\d$/);

    // "[" moves the offset by a quarter second; the readout resets on click.
    await expect(page.getByTestId('offset-value')).toHaveText('+0.00s');
    await page.keyboard.press('[');
    await expect(page.getByTestId('offset-value')).toHaveText('-0.25s');
    await page.keyboard.press(']');
    await page.keyboard.press(']');
    await expect(page.getByTestId('offset-value')).toHaveText('+0.25s');
    await page.getByTestId('offset-value').click();
    await expect(page.getByTestId('offset-value')).toHaveText('+0.00s');
    // The clicked button keeps the focus, and the keys it does not use are still shortcuts.
    await expect(page.getByTestId('offset-value')).toBeFocused();
    await page.keyboard.press(']');
    await expect(page.getByTestId('offset-value')).toHaveText('+0.25s');
    await page.keyboard.press('Space');
    await expect(play).toHaveAttribute('data-playing', 'true');
    await expect(page.getByTestId('offset-value')).toHaveText('+0.00s');

    // Ending the demo brings back the preview message.
    await page.getByRole('button', { name: 'End demo' }).click();
    await expect(page.getByTestId('stage-preview')).toBeVisible();
  });

  test('the display panel changes the theme and the text size at once, and closes with Escape or the backdrop', async ({ page }, info) => {
    await startDemo(page);
    const win = page.getByTestId('main-view');
    await expect(win).toHaveCSS('--a-bg-rgb', '26 20 23');

    await page.getByRole('button', { name: 'Display' }).click();
    const panel = page.getByRole('dialog', { name: 'Display settings' });
    await expect(panel).toBeVisible();
    await expect(panel).toHaveCSS('width', '320px');
    await page.screenshot({ animations: 'disabled', path: info.outputPath('display-panel-strawberry.png') });

    await panel.getByRole('button', { name: 'Milk' }).click();
    await expect(win).toHaveCSS('--a-bg-rgb', '245 245 247');
    await expect(panel.getByTestId('theme-caption')).toHaveText('Milk (light)');

    await panel.getByRole('slider', { name: 'Text size' }).fill('44');
    await expect(panel.getByTestId('fontSize-readout')).toHaveText('44px');
    await expect(page.locator('.row-orig').first()).toHaveCSS('font-size', '44px');
    await page.screenshot({ animations: 'disabled', path: info.outputPath('display-panel-milk.png') });

    await page.keyboard.press('Escape');
    await expect(panel).toBeHidden();
    await expect.poll(() => currentLineCentre(page)).toBeCloseTo(0.42, 2);
    await page.screenshot({ animations: 'disabled', path: info.outputPath('main-demo-milk.png') });

    await page.getByRole('button', { name: 'Display' }).click();
    await expect(panel).toBeVisible();
    await page.getByTestId('backdrop').click({ position: { x: 40, y: 300 } });
    await expect(panel).toBeHidden();

    // The choice survives a reload.
    await page.reload();
    await expect(page.getByTestId('main-view')).toHaveCSS('--a-bg-rgb', '245 245 247');
  });
});

test.describe('main window with a real player (host stand-in)', () => {
  test('importing a file without times shows the error toast; a synced .lrc replaces the lyrics', async ({ page }, info) => {
    await fakeHost(page);
    await page.goto('./');
    await expect(page.getByTestId('main-view')).toBeVisible();
    await expect(page.getByTestId('now-playing')).toContainText('Morning Light');
    await expect(page.getByTestId('stage-error')).toBeVisible();
    await expect(page.getByRole('button', { name: 'Previous' })).toBeVisible();
    await page.screenshot({ animations: 'disabled', path: info.outputPath('stage-error.png') });

    const picker = page.getByTestId('stage-error').getByTestId('lrc-picker');
    await picker.setInputFiles(fixture('no-times.txt'));
    const toast = page.getByTestId('toast');
    await expect(toast).toHaveText('This file has no timestamps. Only synced .lrc lyrics are supported for now.');
    await expect(toast).toHaveClass(/on/);
    await expect(page.getByTestId('stage-error')).toBeVisible();
    await expect(toast).not.toHaveClass(/on/, { timeout: 5_000 });

    await picker.setInputFiles(fixture('synced.lrc'));
    await expect(toast).toHaveText('Imported. This song will use these lyrics from now on.');
    await expect(page.locator('.line')).toHaveCount(3);
    await expect(page.locator('.line').first()).toContainText('Imported first line');
    await expect(page.getByTestId('origin')).toHaveText('Lyrics: your .lrc');
    await expect.poll(() => currentLineCentre(page)).toBeCloseTo(0.42, 2);
    await page.screenshot({ animations: 'disabled', path: info.outputPath('main-imported.png') });

    await page.getByRole('button', { name: 'Remove import' }).click();
    await expect(page.getByTestId('stage-error')).toBeVisible();
  });
});
