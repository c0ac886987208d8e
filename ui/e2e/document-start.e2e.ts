import { expect, test } from '@playwright/test';

test.describe('document start in the browser preview', () => {
  test('the main role marks the root as a browser page and renders into #root', async ({ page }) => {
    await page.goto('./');
    await expect(page.locator('html')).toHaveClass(/browser/);
    await expect(page.locator('html')).not.toHaveClass(/opaque/);
    await expect(page.locator('#root')).not.toBeEmpty();
  });

  test('the overlay query parameter selects the overlay role whatever its value', async ({ page }) => {
    await page.goto('./index.html?overlay=0');
    await expect(page.locator('html')).toHaveClass(/overlay/);
  });
});
