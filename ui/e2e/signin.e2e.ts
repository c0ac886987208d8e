import { expect, test } from '@playwright/test';
import { devserviceBinary, ownService, type OwnService } from './signInService';

test.describe('sign-in in the browser preview against the development service', () => {
  test.skip(!devserviceBinary(), 'cantora-devservice is not built');
  let service: OwnService;

  test.beforeEach(async ({ page }) => {
    service = await ownService(page);
  });
  test.afterEach(() => service?.stop());

  test('a wrong password shows the message and keeps the typed text; the seeded account reaches the main view', async ({ page }, info) => {
    await page.goto('./');
    const email = page.getByLabel('Email');
    await expect(email).toBeVisible();
    await page.screenshot({ path: info.outputPath('signin-home.png') });

    const submit = page.getByRole('button', { name: 'Sign in', exact: true });
    await email.fill('   ');
    await page.getByLabel('Password').fill('x');
    await expect(submit).toBeDisabled();

    await email.fill(service.email);
    await page.getByLabel('Password').fill(`${service.password}-wrong`);
    await submit.click();
    await expect(page.getByRole('alert')).toHaveText('Wrong email or password.');
    await expect(email).toHaveValue(service.email);
    await page.screenshot({ path: info.outputPath('signin-wrong-password.png') });

    await page.getByLabel('Password').fill(service.password);
    await page.getByLabel('Password').press('Enter');
    await expect(page.getByTestId('main-view')).toBeVisible();
    expect(await page.evaluate(() => localStorage.getItem('cantora.dev.refreshToken'))).toBeTruthy();
  });

  test('the QR flow signs in once the approval page allows it, and logout returns to sign-in', async ({ page, context }, info) => {
    await page.goto('./');
    await page.getByRole('button', { name: 'Sign in with the phone app' }).click();
    const qr = page.getByRole('img', { name: 'Sign-in QR code' });
    await expect(qr).toBeVisible();
    await expect(page.getByText(/^Expires in \d:\d\d$/)).toBeVisible();
    await expect(page.locator('.signin-code')).toHaveText(/^[A-Z0-9]{4}-[A-Z0-9]{4}$/);
    await page.screenshot({ path: info.outputPath('signin-qr.png') });

    const url = await qr.getAttribute('data-url');
    const phone = await context.newPage();
    await phone.goto(url!);
    await phone.getByLabel('Password').fill(service.password);
    await phone.getByRole('button', { name: 'Allow' }).click();
    await expect(phone.getByRole('heading', { name: 'Cantora is signed in' })).toBeVisible();

    await expect(page.getByTestId('main-view')).toBeVisible({ timeout: 10_000 });

    await page.getByTestId('avatar').click();
    const panel = page.getByRole('dialog', { name: 'Account' });
    await expect(panel.getByTestId('account-balance')).toHaveText('12,345');
    await expect(panel).toContainText('Dev User');
    await expect(panel).toContainText(service.email);
    await page.screenshot({ animations: 'disabled', path: info.outputPath('account-panel.png') });

    await panel.getByRole('button', { name: 'Log out' }).click();
    await expect(page.getByTestId('signin')).toBeVisible();
    expect(await page.evaluate(() => localStorage.getItem('cantora.dev.refreshToken'))).toBeNull();
    expect(await page.evaluate(() => localStorage.getItem('cantora.user'))).toBeNull();
  });

  test('a denied QR request shows the denied text and offers a new code', async ({ page, context }, info) => {
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.goto('./');
    await page.getByRole('button', { name: 'Sign in with the phone app' }).click();
    const url = await page.getByRole('img', { name: 'Sign-in QR code' }).getAttribute('data-url');
    const phone = await context.newPage();
    await phone.goto(url!);
    await phone.getByRole('button', { name: 'Deny' }).click();
    await expect(page.getByRole('alert')).toHaveText('Sign-in was cancelled on the phone.');
    await page.screenshot({ animations: 'disabled', path: info.outputPath('signin-denied-dark.png') });
    await page.getByRole('button', { name: 'Get a new QR code' }).click();
    await expect(page.getByRole('img', { name: 'Sign-in QR code' })).toBeVisible();
    await page.getByRole('button', { name: 'Other ways to sign in' }).click();
    await expect(page.getByLabel('Email')).toBeVisible();
  });

  test('an upload token from the phone app signs in; a used one shows the token message', async ({ page, context }) => {
    const phone = await context.newPage();
    await phone.goto(`${service.base}/dev/upload-token`);
    await phone.getByLabel('Password').fill(service.password);
    await phone.getByRole('button', { name: 'Get token' }).click();
    const token = await phone.locator('#token').inputValue();

    await page.goto('./');
    await page.getByRole('button', { name: 'Sign in with an upload token' }).click();
    await expect(page.getByLabel('Token')).toBeFocused();
    await page.getByLabel('Token').fill(`  ${token}\n`);
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    await expect(page.getByTestId('main-view')).toBeVisible();

    await page.getByTestId('avatar').click();
    await page.getByRole('button', { name: 'Log out' }).click();
    await page.getByRole('button', { name: 'Sign in with an upload token' }).click();
    await page.getByLabel('Token').fill(token);
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    await expect(page.getByRole('alert')).toHaveText('This token is invalid or has expired. Copy it again in the phone app.');
    await expect(page.getByLabel('Token')).toHaveValue(token);
  });
});
