import { expect, test } from '@playwright/test';
import { fakeHost } from './mainWindowSession';

test('a failed update install says so in the bar and installs on "Try again"', async ({ page }, info) => {
  await fakeHost(page, {}, { version: '0.2.5', failedInstalls: 1 });
  await page.goto('./');
  const bar = page.getByTestId('update-bar');
  // The first check runs 4 s after the main view appears.
  await expect(bar).toContainText('Cantora 0.2.5 is ready to install', { timeout: 15_000 });
  await bar.getByRole('button', { name: 'Update and restart' }).click();
  await expect(bar).toContainText('The update server could not be reached');
  await page.screenshot({ animations: 'disabled', path: info.outputPath('update-failed.png') });
  await bar.getByRole('button', { name: 'Try again' }).click();
  await expect.poll(() => page.evaluate(() => (window as unknown as { __e2eRestarts: number }).__e2eRestarts)).toBe(1);
});
