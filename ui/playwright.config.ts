import { defineConfig } from '@playwright/test';
import { execSync } from 'node:child_process';
import { existsSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const __dirname = dirname(fileURLToPath(import.meta.url));

/** Debian's chromium from PATH (or CHROMIUM_PATH); the test run never downloads a browser. */
function chromiumPath(): string {
  if (process.env.CHROMIUM_PATH) return process.env.CHROMIUM_PATH;
  try {
    return execSync('command -v chromium || command -v chromium-browser', { encoding: 'utf8' }).trim();
  } catch {
    return '/usr/bin/chromium';
  }
}

export const E2E_PREVIEW_PORT = Number(process.env.E2E_PREVIEW_PORT ?? 14173);
export const E2E_SERVICE_PORT = Number(process.env.E2E_SERVICE_PORT ?? 18787);
const buildDir = resolve(__dirname, '..', process.env.BUILD_DIR ?? 'build/host');
const devservice = join(buildDir, 'devservice', 'cantora-devservice');
const serviceUrl = `http://127.0.0.1:${E2E_SERVICE_PORT}`;
// The seeded account of the throwaway test instance; the tests sign in with it through the real service.
process.env.CANTORA_DEV_EMAIL ??= 'e2e@cantora.test';
process.env.CANTORA_DEV_PASSWORD ??= 'e2e-only-password';
process.env.CANTORA_DEVSERVICE_BIN ??= devservice;

const webServer = [
  {
    // The document built against the test instance of the development service (its LRCLIB stand-in too).
    command:
      `CANTORA_SERVICE_URL=${serviceUrl} CANTORA_LRCLIB_URL=${serviceUrl}/lrclib/api ` +
      `npx vite build --outDir dist-e2e --emptyOutDir --logLevel error && ` +
      `npx vite preview --outDir dist-e2e --host 127.0.0.1 --port ${E2E_PREVIEW_PORT} --strictPort`,
    url: `http://127.0.0.1:${E2E_PREVIEW_PORT}/`,
    reuseExistingServer: false,
    timeout: 120_000,
  },
];
if (existsSync(devservice)) {
  webServer.push({
    command:
      `CANTORA_DEV_EMAIL=${process.env.CANTORA_DEV_EMAIL} CANTORA_DEV_PASSWORD=${process.env.CANTORA_DEV_PASSWORD} ` +
      `${devservice} --port ${E2E_SERVICE_PORT} --data ${mkdtempSync(join(tmpdir(), 'cantora-e2e-'))} ` +
      `--lrclib-fixtures ${resolve(__dirname, 'e2e/fixtures/lrclib')}`,
    url: `${serviceUrl}/api/v1/config`,
    reuseExistingServer: false,
    timeout: 60_000,
  });
}

export default defineConfig({
  testMatch: /.*\.e2e\.ts$/,
  fullyParallel: true,
  workers: process.env.CI ? 4 : undefined,
  retries: 0,
  timeout: 60_000,
  reporter: [['list']],
  outputDir: 'test-results',
  webServer,
  projects: [
    {
      name: 'preview',
      testDir: 'e2e',
      use: {
        baseURL: `http://127.0.0.1:${E2E_PREVIEW_PORT}/`,
        browserName: 'chromium',
        launchOptions: {
          executablePath: chromiumPath(),
          args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
            '--disable-component-update', '--disable-sync'],
        },
        viewport: { width: 1100, height: 720 },
      },
    },
  ],
});
