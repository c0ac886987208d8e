import type { Page } from '@playwright/test';
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { SERVICE_URL } from './mainWindowSession';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

/** The development service binary of the build, if one was built. */
export function devserviceBinary(): string | undefined {
  return [
    process.env.CANTORA_DEVSERVICE_BIN,
    join(root, process.env.BUILD_DIR ?? 'build/host', 'devservice/cantora-devservice'),
    join(root, 'build/devservice/cantora-devservice'),
  ].find((p): p is string => !!p && existsSync(p));
}

export interface OwnService {
  base: string;
  email: string;
  password: string;
  stop(): void;
}

/**
 * Starts a development service of this test's own on a free port with a fresh data folder, and sends the
 * page's requests for the configured service address to it, so the test knows the seeded credentials.
 */
export async function ownService(page: Page): Promise<OwnService> {
  const binary = devserviceBinary();
  if (!binary) throw new Error('cantora-devservice is not built');
  const data = mkdtempSync(join(tmpdir(), 'cantora-e2e-signin-'));
  const child: ChildProcess = spawn(binary, ['--port', '0', '--data', data], { stdio: ['ignore', 'pipe', 'inherit'] });
  const started = await new Promise<{ base: string; email: string; password: string }>((resolveStart, reject) => {
    let email = '';
    let password = '';
    child.once('exit', (code) => reject(new Error(`cantora-devservice exited with ${code}`)));
    createInterface({ input: child.stdout! }).on('line', (line) => {
      const account = /^dev account: (\S+) (\S+)$/.exec(line);
      if (account) [, email, password] = account;
      const listening = /^listening on (http:\/\/127\.0\.0\.1:\d+)$/.exec(line);
      if (listening) resolveStart({ base: listening[1], email, password });
    });
  });
  await page.route(`${SERVICE_URL}/**`, async (route) => {
    const url = route.request().url().replace(SERVICE_URL, started.base);
    let response;
    try {
      response = await route.fetch({ url });
    } catch {
      await route.abort('connectionrefused');
      return;
    }
    // The page may have dropped the request meanwhile (a navigation after sign-in): then it needs no answer.
    await route.fulfill({ response }).catch(() => undefined);
  });
  return {
    ...started,
    stop() {
      child.kill('SIGTERM');
      rmSync(data, { recursive: true, force: true });
    },
  };
}
