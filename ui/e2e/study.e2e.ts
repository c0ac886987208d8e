import { expect, test, type Page } from '@playwright/test';
import { devserviceBinary, ownService, type OwnService } from './signInService';

/** Signs the page in for real against a service of the test's own (fresh balance, decks and analyses). */
async function signIn(page: Page, service: OwnService) {
  const answer = await fetch(`${service.base}/api/v1/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: service.email, password: service.password }),
  });
  expect(answer.ok).toBe(true);
  const { refreshToken } = (await answer.json()) as { refreshToken: string };
  await page.addInitScript((token) => {
    if (!sessionStorage.getItem('e2e.seeded')) {
      localStorage.setItem('cantora.dev.refreshToken', token);
      sessionStorage.setItem('e2e.seeded', '1');
    }
  }, refreshToken);
}

async function startPausedDemo(page: Page) {
  await page.getByRole('button', { name: 'Try the demo song' }).click();
  await expect(page.getByTestId('line-list')).toBeVisible();
  // Paused, the lines stay put while the pointer works on them.
  await page.keyboard.press('Space');
  await expect(page.getByRole('button', { name: 'Play / pause (Space)' })).toHaveAttribute('data-playing', 'false');
}

async function setGloss(page: Page, lang: string) {
  await page.getByRole('button', { name: 'Display' }).click();
  await page.locator('#gloss-lang').selectOption(lang);
  await page.keyboard.press('Escape');
}

test.describe('lyric analysis and word tips against the development service', () => {
  test.skip(!devserviceBinary(), 'cantora-devservice is not built');
  let service: OwnService;
  test.afterEach(() => service?.stop());

  test('the demo analysis shows at once, another language is analysed for 10 tokens, a word is saved to the default deck', async ({ page }, info) => {
    service = await ownService(page);
    await signIn(page, service);
    const analysisRequests: string[] = [];
    page.on('request', (request) => {
      if (/\/lyrics\/analy/.test(request.url())) analysisRequests.push(`${request.method()} ${request.url()}`);
    });

    await page.goto('./');
    await expect(page.getByTestId('main-view')).toBeVisible();
    await setGloss(page, 'zh-TW');
    await startPausedDemo(page);
    const first = page.locator('.line[data-line="0"]');
    await expect(first.locator('.tok ruby').first()).toHaveText('目覚めざ');
    await expect(first.locator('.tok rt').first()).toHaveText('めざ');
    await expect(first.locator('.tok.mark-g')).toHaveCount(2);
    await expect(first.locator('.row-tr')).toHaveText('即使鬧鐘響了，夢境還沒結束');
    await expect(page.getByTestId('analyze-toggle')).toHaveAttribute('aria-pressed', 'true');
    await page.screenshot({ animations: 'disabled', path: info.outputPath('demo-analysis-zh-TW.png') });
    expect(analysisRequests).toEqual([]);

    // Another explanation language: looked up, not found, offered for 10 tokens.
    await setGloss(page, 'en');
    const analyze = page.getByTestId('analyze-button');
    await expect(analyze).toHaveText('AI analysis10 tokens');
    await expect(analyze).toBeEnabled();
    await expect(first.locator('.tok')).toHaveCount(0);
    await analyze.click();
    await expect(page.getByText('Analysis done: 10 tokens used')).toBeVisible();
    await expect(page.getByTestId('analyze-toggle')).toBeVisible();
    // Whatever the development analyser makes of it, the line is now drawn in token pieces.
    await expect(first.locator('.tok').first()).toBeVisible();
    expect(analysisRequests.some((r) => r.startsWith('POST') && r.endsWith('/lyrics/analyze'))).toBe(true);

    // Back to the built-in analysis: pointing at 夢 opens its tip.
    await setGloss(page, 'zh-TW');
    const yume = first.locator('.tok[data-ti="6"]');
    await yume.hover();
    const tip = page.getByTestId('tip');
    await expect(tip.locator('.tip-surface')).toHaveText('夢');
    await expect(tip.locator('.tip-meaning')).toHaveText('夢境');
    await expect(tip).toContainText('Click to pin it, then save it to a deck');
    await expect(yume).toHaveClass(/\bhl\b/);

    // Pinned, it saves to the default deck (the account has no lyric deck for Japanese yet).
    await yume.click();
    await expect(tip).toHaveClass(/pinned/);
    const deck = tip.getByTestId('tip-deck');
    await expect(deck.locator('option').first()).toHaveText('歌詞單字本・日文 (new deck)');
    await page.screenshot({ animations: 'disabled', path: info.outputPath('tip-pinned.png') });
    const save = tip.getByRole('button', { name: /^Word\s*夢$/ });
    await save.click();
    await expect(page.getByText(/^Saved to “.+”\. Open this deck in the phone app/)).toBeVisible();
    await expect(save).toBeDisabled();
    await expect(save).toHaveAttribute('aria-pressed', 'true');
    // The deck the service made is listed now and preselected.
    await expect(deck.locator('option:checked')).toHaveText(/\(1\)$/);
    // A second word goes to the same deck, and the list counts it; the default deck is no longer offered.
    await first.locator('.tok[data-ti="2"]').click();
    await expect(tip.locator('.tip-surface')).toHaveText('鳴って');
    await tip.getByRole('button', { name: /^Word\s*鳴る$/ }).click();
    await expect(deck.locator('option:checked')).toHaveText(/\(2\)$/);
    await expect(deck.locator('option', { hasText: '(new deck)' })).toHaveCount(0);

    // With the memory of saved cards gone, saving again meets the card the deck already holds.
    await page.evaluate(() => localStorage.removeItem('cantora.collected.v1'));
    await page.reload();
    await expect(page.getByTestId('main-view')).toBeVisible();
    await startPausedDemo(page);
    await first.locator('.tok[data-ti="6"]').click();
    await tip.getByRole('button', { name: /^Word\s*夢$/ }).click();
    await expect(page.getByText(/^“夢” is already in “.+”$/)).toBeVisible();
    await page.keyboard.press('Escape');
    await expect(tip).toBeHidden();
  });
});
