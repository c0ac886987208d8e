import { expect, test, type Page } from '@playwright/test';
import { fileURLToPath } from 'node:url';
import { hostWithLibrary } from './hostStandIn';
import { fakeHost, SERVICE_URL, signInPreview } from './mainWindowSession';
import type { NowPlayingTrack } from '../src/player';

const fixture = (name: string) => fileURLToPath(new URL(`./fixtures/import/${name}`, import.meta.url));

const THEMES = ['Strawberry', 'Blueberry', 'Plain Toast', 'Matcha', 'Honey', 'Milk', 'Custom'];
const LANGUAGES = ['zh-TW', 'zh-CN', 'en', 'ja', 'ko', 'es', 'vi'];
// e2e/fixtures/lrclib/sync-lyrics.json: plain lyrics only.
const HARBOUR: NowPlayingTrack = {
  source: 'spotify', title: 'Harbour Lights', artist: 'The Tappers', album: 'Night Ferry',
  duration: 150, position: 12, playing: false, trackId: 'spotify:track:harbour-lights',
};

/** Every native control of the panel, with how it is drawn and the contrast of its text on the panel. */
async function panelControls(page: Page) {
  return page.evaluate(() => {
    const channels = (colour: string) => (colour.match(/[\d.]+/g) ?? []).map(Number);
    const luminance = ([r, g, b]: number[]) => {
      const lin = (c: number) => (c / 255 <= 0.03928 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
      return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
    };
    const contrast = (a: string, b: string) => {
      const [x, y] = [luminance(channels(a)), luminance(channels(b))].sort((p, q) => q - p);
      return (x + 0.05) / (y + 0.05);
    };
    const panel = document.querySelector<HTMLElement>('.panel')!;
    const panelBg = getComputedStyle(panel).backgroundColor;
    return Array.from(panel.querySelectorAll<HTMLElement>('select, input')).map((el) => {
      const style = getComputedStyle(el);
      return {
        control: el.tagName === 'SELECT' ? 'select' : (el as HTMLInputElement).type,
        appearance: style.appearance,
        textContrast: contrast(style.color, panelBg),
      };
    });
  });
}

/** Controls of the top bar and the transport bar that lie (partly) outside the window. */
async function controlsOutside(page: Page) {
  return page.evaluate(() =>
    Array.from(document.querySelectorAll<HTMLElement>('.topbar button, .transport button, .transport [role="slider"]'))
      .filter((el) => {
        const r = el.getBoundingClientRect();
        return r.width === 0 || r.left < 0 || r.top < 0 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5;
      })
      .map((el) => el.getAttribute('aria-label') ?? el.textContent),
  );
}

/** Elements whose content overflows so that they (or the page) would scroll. */
async function scrollers(page: Page) {
  return page.evaluate(() => {
    const found: string[] = [];
    const root = document.scrollingElement!;
    if (root.scrollHeight > innerHeight + 1) found.push(`page ${root.scrollHeight}/${innerHeight}`);
    for (const el of Array.from(document.querySelectorAll<HTMLElement>('body *'))) {
      const overflow = getComputedStyle(el).overflowY;
      if ((overflow === 'auto' || overflow === 'scroll') && el.scrollHeight > el.clientHeight + 1) {
        found.push(`${el.className || el.tagName} ${el.scrollHeight}/${el.clientHeight}`);
      }
    }
    return found;
  });
}

test.describe('the look in every theme, language and at the smallest window', () => {
  test('the display panel draws its selects, sliders, checkboxes and colour fields in the panel colours of all seven themes', async ({ page }, info) => {
    await signInPreview(page);
    await page.goto('./');
    await page.getByRole('button', { name: 'Try the demo song' }).click();
    await page.getByRole('button', { name: 'Display' }).click();
    const panel = page.getByRole('dialog', { name: 'Display settings' });
    for (const theme of THEMES) {
      await panel.getByRole('button', { name: theme, exact: true }).click();
      await expect(panel.getByTestId('theme-caption')).toContainText(theme === 'Custom' ? 'Custom' : theme);
      const controls = await panelControls(page);
      const kinds = new Set(controls.map((c) => c.control));
      expect([...kinds].sort()).toEqual(theme === 'Custom' ? ['checkbox', 'color', 'range', 'select'] : ['checkbox', 'range', 'select']);
      for (const control of controls) {
        expect(control.appearance, `${theme}: ${control.control}`).toBe('none');
        if (control.control === 'select') expect(control.textContrast, `${theme}: select text`).toBeGreaterThanOrEqual(4.5);
      }
      await page.screenshot({ animations: 'disabled', path: info.outputPath(`display-panel-${theme.toLowerCase().replace(' ', '-')}.png`) });
    }
  });

  test('at 640 × 480 every control of the top bar and the transport bar stays inside the window', async ({ page }, info) => {
    await fakeHost(page);
    await page.setViewportSize({ width: 640, height: 480 });
    await page.goto('./');
    await expect(page.getByTestId('stage-error')).toBeVisible();
    await page.getByTestId('stage-error').getByTestId('lrc-picker').setInputFiles(fixture('synced.lrc'));
    await expect(page.getByRole('button', { name: 'Remove import' })).toBeVisible();
    await expect(page.locator('.line')).toHaveCount(3);
    await page.screenshot({ animations: 'disabled', path: info.outputPath('main-640x480.png') });
    expect(await controlsOutside(page)).toEqual([]);
  });

  test('at 640 × 480 the song title stays readable, and the update bar leaves it and the offline chip in sight', async ({ page }, info) => {
    const update = { rid: 1, currentVersion: '0.2.4', version: '9.9.9', date: null, body: null, rawJson: {} };
    await fakeHost(page, { 'updater.check': update, 'app.version': '0.2.4' });
    await page.setViewportSize({ width: 640, height: 480 });
    await page.goto('./');
    const title = page.locator('.track-title');
    await expect(title).toHaveText('Morning Light');
    await expect(page.locator('.offline-chip')).toBeVisible();
    // The first check runs 4 s after the main view appears.
    await expect(page.getByTestId('update-bar')).toBeVisible({ timeout: 15_000 });
    await page.screenshot({ animations: 'disabled', path: info.outputPath('main-640x480-update.png') });
    expect(await title.evaluate((el) => el.scrollWidth <= el.clientWidth)).toBe(true);
    const bar = (await page.getByTestId('update-bar').boundingBox())!;
    for (const covered of [title, page.locator('.offline-chip'), page.locator('.source-chip')]) {
      const box = (await covered.boundingBox())!;
      const apart = box.x + box.width <= bar.x || bar.x + bar.width <= box.x || box.y + box.height <= bar.y || bar.y + bar.height <= box.y;
      expect(apart, await covered.evaluate((el) => el.className)).toBe(true);
    }
    // The top bar's buttons keep their names when they show only their icons.
    await expect(page.getByRole('button', { name: 'Display' })).toBeVisible();
    expect(await controlsOutside(page)).toEqual([]);
  });

  test('at 640 × 480 the lasting disk-full notice stays below an open panel, which keeps every control in reach', async ({ page }, info) => {
    await fakeHost(page, { storage_check: { full: true } });
    await page.setViewportSize({ width: 640, height: 480 });
    await page.goto('./');
    await expect(page.getByTestId('disk-full')).toBeVisible();
    // Just below the top bar, where the update bar shows.
    const bar = (await page.locator('.topbar').boundingBox())!;
    const notice = (await page.getByTestId('disk-full').boundingBox())!;
    expect(notice.y - (bar.y + bar.height)).toBeGreaterThanOrEqual(0);
    expect(notice.y - (bar.y + bar.height)).toBeLessThan(16);
    await page.getByRole('button', { name: 'Display' }).click();
    const panel = page.getByRole('dialog', { name: 'Display settings' });
    await expect(panel).toBeVisible();
    await page.screenshot({ animations: 'disabled', path: info.outputPath('display-panel-disk-full.png') });
    // Each control of the panel's first screen answers a click at its centre.
    const covered = await panel.evaluate((el) =>
      Array.from(el.querySelectorAll<HTMLElement>('button, input, select'))
        .filter((control) => {
          const r = control.getBoundingClientRect();
          if (r.width === 0 || r.bottom > el.getBoundingClientRect().bottom) return false;
          const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
          return !hit || !control.contains(hit);
        })
        .map((control) => control.getAttribute('aria-label') ?? control.textContent),
    );
    expect(covered).toEqual([]);
  });

  test('at 640 × 480 the share dialog keeps its buttons inside the window in every language, while it works too', async ({ page }, info) => {
    await hostWithLibrary(page, HARBOUR);
    // The library never answers the publish, so the dialog stays at work.
    await page.addInitScript(() => {
      const ipc = (window as unknown as { __CANTORA_IPC__: { invoke: (name: string, args: { url: string }) => Promise<unknown> } }).__CANTORA_IPC__;
      const invoke = ipc.invoke.bind(ipc);
      ipc.invoke = (name, args) => (name === 'http.fetch' && args.url.includes('/publish') ? new Promise(() => undefined) : invoke(name, args));
    });
    await page.setViewportSize({ width: 640, height: 480 });
    await page.goto('./');
    await page.getByTestId('sync-plain').click();
    for (let i = 0; i < 3; i++) await page.keyboard.press(' ');
    await page.getByTestId('sync-done').click();
    const dialog = page.getByTestId('share-dialog');
    for (const lang of LANGUAGES) {
      await page.evaluate((uiLang) => {
        const stored = JSON.parse(localStorage.getItem('cantora.settings') ?? '{"state":{},"version":2}');
        localStorage.setItem('cantora.settings', JSON.stringify({ ...stored, state: { ...stored.state, uiLang } }));
      }, lang);
      await page.reload();
      await page.getByTestId('made-share').click();
      const buttons = dialog.locator('.share-actions button');
      for (const step of ['consent', 'working']) {
        if (step === 'working') {
          await dialog.getByTestId('share-send').click();
          await expect(dialog.getByTestId('share-work')).toBeVisible();
        }
        await page.screenshot({ animations: 'disabled', path: info.outputPath(`share-${step}-${lang}-640x480.png`) });
        // In sight: inside the window and inside the dialog's own scrolled box, without scrolling.
        const hidden = await buttons.evaluateAll((all) =>
          all
            .filter((el) => {
              const box = el.getBoundingClientRect();
              const shown = el.closest('.share')!.getBoundingClientRect();
              return box.top < Math.max(0, shown.top) || box.bottom > Math.min(innerHeight, shown.bottom);
            })
            .map((el) => el.textContent),
        );
        expect.soft(hidden, `${lang} ${step}`).toEqual([]);
      }
      await dialog.getByTestId('share-cancel').click();
      await dialog.getByTestId('share-close').click();
    }
  });

  test('"Sync these lyrics" sits in line with the plain lyrics, centred or at the left as the lines are', async ({ page }, info) => {
    await hostWithLibrary(page, HARBOUR);
    for (const align of ['center', 'left']) {
      await page.addInitScript((align) => {
        localStorage.setItem('cantora.settings', JSON.stringify({ state: { align }, version: 2 }));
      }, align);
      await page.goto('./');
      const button = (await page.getByTestId('sync-plain').boundingBox())!;
      await page.screenshot({ animations: 'disabled', path: info.outputPath(`plain-${align}.png`) });
      // The line's box spans the view's text column; its text sits in it as the setting says.
      const line = (await page.locator('.plain-line').first().boundingBox())!;
      const [buttonAt, lineAt] = align === 'center' ? [button.x + button.width / 2, line.x + line.width / 2] : [button.x, line.x];
      expect(Math.abs(buttonAt - lineAt), align).toBeLessThan(2);
    }
  });

  test('the sign-in card fits 1100 × 720 without a scrollbar in every language, error shown', async ({ page }, info) => {
    await page.route(`${SERVICE_URL}/api/v1/auth/login`, (route) =>
      route.fulfill({ status: 401, contentType: 'application/json', body: '{"message":"Social login required"}' }),
    );
    for (const lang of LANGUAGES) {
      await page.addInitScript((uiLang) => {
        localStorage.setItem('cantora.settings', JSON.stringify({ state: { uiLang }, version: 2 }));
      }, lang);
      await page.goto('./');
      await page.locator('input[name=email]').fill('someone@cantora.test');
      await page.locator('input[type=password]').fill('password');
      await page.locator('form button[type=submit]').click();
      await expect(page.getByRole('alert')).toBeVisible();
      await page.screenshot({ path: info.outputPath(`signin-error-${lang}.png`) });
      expect.soft(await scrollers(page), lang).toEqual([]);
    }
  });
});
