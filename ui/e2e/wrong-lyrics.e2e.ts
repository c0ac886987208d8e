import { expect, test, type Page } from '@playwright/test';
import { hostWithLibrary as withTrack } from './hostStandIn';
import { SERVICE_URL } from './mainWindowSession';
import type { NowPlayingTrack } from '../src/player';

// Three records of one song in e2e/fixtures/lrclib/wrong-lyrics.json: 9201 the automatic match, 9202 a
// live version on another album, 9203 plain lyrics only.
const TRACK: NowPlayingTrack = {
  source: 'spotify',
  title: 'Paper Boats',
  artist: 'The Candidates',
  album: '',
  duration: 190,
  position: 1,
  playing: false,
  trackId: 'spotify:track:paper-boats',
};

const hostWithLibrary = (page: Page) => withTrack(page, TRACK);

const firstLine = (page: Page) => page.locator('.line[data-line="0"] .row-orig');

test.describe('"Wrong lyrics?" with a real player (host stand-in) and the LRCLIB stand-in', () => {
  test('lists the candidates, pins the second across a restart, and goes back to the automatic match', async ({ page }, info) => {
    // A restart fetches the choice by id, which needs the stand-in's /get/{id}.
    const probe = await fetch(`${SERVICE_URL}/lrclib/api/get/9202`).catch(() => null);
    test.skip(probe?.status !== 200, 'the development service answers no records by id');
    await hostWithLibrary(page);
    await page.goto('./');
    await expect(firstLine(page)).toHaveText('Paper boats along the river');
    await expect(page.getByTestId('origin')).toHaveText('Lyrics: LRCLIB');

    const open = page.getByRole('button', { name: 'Wrong lyrics?' });
    await open.focus();
    await page.keyboard.press('Enter');
    const panel = page.getByRole('dialog', { name: 'Lyrics from LRCLIB' });
    await expect(panel).toBeVisible();
    await expect(panel).toBeFocused();

    const items = panel.getByTestId('candidate');
    await expect(items).toHaveCount(3);
    await expect(items.nth(0)).toContainText('Harbour Songs');
    await expect(items.nth(1)).toContainText('Live at the Boathouse');
    await expect(items.nth(2)).toContainText('Harbour Songs (Deluxe)');
    await expect(panel.getByTestId('candidate-badge')).toHaveText(['Synced', 'Synced', 'Plain']);
    await expect(items.nth(1)).toContainText('3:13');
    await expect(items.nth(1)).toContainText('+3 s');
    await expect(items.nth(2).getByTestId('candidate-preview')).toHaveText('Barcos de papel en el ríoLlevan cada palabra que dije');
    await expect(items.nth(0)).toHaveAttribute('aria-current', 'true');
    await expect(panel.getByRole('button', { name: 'Use automatic match' })).toBeDisabled();
    await page.screenshot({ animations: 'disabled', path: info.outputPath('wrong-lyrics-dark.png') });

    await items.nth(1).click();
    await expect(firstLine(page)).toHaveText('Thank you all for coming out tonight');
    await expect(items.nth(1)).toHaveAttribute('aria-current', 'true');

    // Escape closes and hands the focus back to the control that opened the panel.
    await page.keyboard.press('Escape');
    await expect(panel).toBeHidden();
    await expect(open).toBeFocused();

    await page.reload();
    await expect(firstLine(page)).toHaveText('Thank you all for coming out tonight');

    await page.getByRole('button', { name: 'Display' }).click();
    await page.getByRole('dialog', { name: 'Display settings' }).getByRole('button', { name: 'Milk' }).click();
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Wrong lyrics?' }).click();
    await expect(items.nth(1)).toHaveAttribute('aria-current', 'true');
    await page.screenshot({ animations: 'disabled', path: info.outputPath('wrong-lyrics-light.png') });

    await panel.getByRole('button', { name: 'Use automatic match' }).click();
    await expect(firstLine(page)).toHaveText('Paper boats along the river');
    await expect(items.nth(0)).toHaveAttribute('aria-current', 'true');
  });

  test('the free-text search finds other songs, and Escape in the search box closes the panel', async ({ page }) => {
    await hostWithLibrary(page);
    await page.goto('./');
    await page.getByRole('button', { name: 'Wrong lyrics?' }).click();
    const panel = page.getByRole('dialog', { name: 'Lyrics from LRCLIB' });
    await panel.getByRole('searchbox').fill('Demo Track');
    await expect(panel.getByTestId('candidate')).toHaveCount(1);
    await expect(panel.getByTestId('candidate')).toContainText('Scripted Album');
    await panel.getByRole('searchbox').fill('nothing like this anywhere');
    await expect(panel.getByTestId('candidate-status')).toHaveText('No lyrics found. Try other words.');
    await page.keyboard.press('Escape');
    await expect(panel).toBeHidden();
  });
});
