import { expect, test, type Page } from '@playwright/test';
import { hostWithLibrary } from './hostStandIn';
import { SERVICE_URL } from './mainWindowSession';
import type { NowPlayingTrack } from '../src/player';

// e2e/fixtures/lrclib/sync-lyrics.json: "Harbour Lights" with plain lyrics only (9401). The stand-in player
// is paused at 12 s, so every tap stamps where the clock stands less the reaction allowance; timing a line's
// words plays from 2 s before it, which moves that clock.
const HARBOUR: NowPlayingTrack = {
  source: 'spotify',
  title: 'Harbour Lights',
  artist: 'The Tappers',
  album: 'Night Ferry',
  duration: 150,
  position: 12,
  playing: false,
  trackId: 'spotify:track:harbour-lights',
};

const times = (page: Page) => page.locator('[data-testid="sync-line"] .sync-time');

async function lightTheme(page: Page) {
  await page.getByRole('button', { name: 'Display' }).click();
  await page.getByRole('dialog', { name: 'Display settings' }).getByRole('button', { name: 'Milk' }).click();
  // The open panel keeps Escape, and hands the focus back to the Display button, which keeps Space: a click on
  // the lines gives the keys back to the timing.
  await page.keyboard.press('Escape');
  await expect(page.getByRole('dialog', { name: 'Display settings' })).toBeHidden();
  await page.getByTestId('sync-lines').locator('li').first().click();
}

test.describe('timing lyrics by tapping along (host stand-in and the LRCLIB stand-in)', () => {
  test('plain lyrics are timed line by line and word by word, saved as a file and shared', async ({ page }, info) => {
    await hostWithLibrary(page, HARBOUR);
    await page.goto('./');
    await page.getByRole('button', { name: 'Sync these lyrics' }).click();
    await expect(page.getByTestId('sync-progress')).toHaveText('0 of 3 lines timed');
    for (let i = 0; i < 3; i++) await page.keyboard.press(' ');
    await expect(times(page)).toHaveText(['00:11.85', '00:11.85', '00:11.85']);
    // The selected line moves by tenths, and by hundredths with Shift.
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Shift+ArrowRight');
    await expect(times(page)).toHaveText(['00:11.85', '00:11.85', '00:11.96']);

    await page.getByRole('button', { name: 'Time the words' }).click();
    const words = page.getByTestId('sync-words');
    await expect(words.locator('.sync-word-text')).toHaveText(['Harbour ', 'lights ', 'are ', 'burning', '⏎']);
    for (let i = 0; i < 2; i++) await page.keyboard.press(' ');
    await page.screenshot({ animations: 'disabled', path: info.outputPath('sync-words-dark.png') });
    for (let i = 0; i < 3; i++) await page.keyboard.press(' ');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    // CJK lines split into characters, as the fill splits them.
    await expect(words.locator('.sync-word-text')).toHaveText(['港', 'の', '灯', 'り', 'が', '揺', 'れ', 'る', '⏎']);
    await lightTheme(page);
    await page.keyboard.press(' ');
    await page.screenshot({ animations: 'disabled', path: info.outputPath('sync-words-light.png') });
    await page.getByRole('button', { name: 'Done' }).click();

    await expect(page.getByTestId('origin')).toHaveText('Timed by you');
    await expect(page.locator('.line[data-line="0"] .row-orig')).toHaveText('Harbour lights are burning');

    await page.getByRole('button', { name: 'Save as .lrc…' }).click();
    await expect(page.getByRole('status').filter({ hasText: 'Saved:' })).toHaveText('Saved: /home/singer/Lyrics/The Tappers - Harbour Lights.lrc');
    const [save] = await page.evaluate(() => (window as unknown as { __saves: { name: string; text: string; folder: string }[] }).__saves);
    expect(save.name).toBe('The Tappers - Harbour Lights.lrc');
    expect(save.folder).toBe('');
    const saved = save.text;
    expect(saved).toContain('[ti:Harbour Lights]\n[ar:The Tappers]\n[al:Night Ferry]\n[length:02:30]\n[by:Cantora]\n');
    expect(saved).toContain('[00:11.85]<00:09.70>Harbour <00:09.70>lights <00:09.70>are <00:09.70>burning<00:09.70>\n');
    expect(saved).toContain('[00:11.96]<00:09.81>港<00:09.81>の');

    await page.getByRole('button', { name: 'Share with LRCLIB' }).click();
    const dialog = page.getByRole('dialog', { name: 'Share with LRCLIB' });
    // Escape closes the consent without sending anything.
    await page.keyboard.press('Escape');
    await expect(dialog).toBeHidden();
    await page.getByRole('button', { name: 'Share with LRCLIB' }).click();
    await expect(dialog.getByTestId('share-plain')).toHaveText('Harbour lights are burning\nEvery ship comes home tonight\n港の灯りが揺れる');
    await page.screenshot({ animations: 'disabled', path: info.outputPath('share-light.png') });
    await dialog.getByRole('button', { name: 'Share', exact: true }).click();
    await expect(dialog.getByTestId('share-done')).toHaveText('Shared with LRCLIB. Other people can now sing along to this song.');
    await dialog.getByRole('button', { name: 'Close' }).click();

    const record = await (await fetch(`${SERVICE_URL}/lrclib/api/get?track_name=Harbour+Lights&artist_name=The+Tappers`)).json();
    expect(record.syncedLyrics).toContain('[00:11.85]<00:09.70>Harbour ');
    expect(record.syncedLyrics).not.toContain('[by:');
    expect(record.duration).toBe(150);

    // Back to what was there before.
    await page.getByRole('button', { name: 'Remove my timing' }).click();
    await expect(page.getByTestId('plain-view')).toBeVisible();
  });

  test('lyrics written for a song without any are tapped, and the draft waits for the next time', async ({ page }) => {
    await hostWithLibrary(page, { ...HARBOUR, title: 'Nowhere Found', artist: 'Nobody Knows', trackId: 'spotify:track:nowhere' });
    await page.goto('./');
    await page.getByRole('button', { name: 'Write lyrics and sync them' }).click();
    const text = page.getByRole('textbox', { name: 'Write the lyrics' });
    await expect(text).toBeFocused();
    await text.fill('A line of my own\nAnd one more');
    // A text field keeps its keys: Space types a blank.
    await text.press(' ');
    await page.getByRole('button', { name: 'Start timing' }).click();
    await page.keyboard.press(' ');
    await expect(times(page)).toHaveText(['00:11.85', '–:–']);

    await page.keyboard.press('Escape');
    await page.getByRole('alertdialog', { name: 'Keep this draft?' }).getByRole('button', { name: 'Keep the draft' }).click();
    await expect(page.getByTestId('stage')).toHaveAttribute('data-state', 'notFound');
    await page.reload();
    await page.getByRole('button', { name: 'Continue timing' }).click();
    await expect(times(page)).toHaveText(['00:11.85', '–:–']);
    await page.keyboard.press('Backspace');
    await expect(times(page)).toHaveText(['–:–', '–:–']);
  });
});
