// @vitest-environment node
// The client and session against the real development service, started on a free port.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { ServiceClient } from './client';
import { ApiError } from './errors';
import { loginErrorMessage } from './messages';
import { createSessionStore } from './session';

const root = resolve(__dirname, '../../..');
const candidates = [
  process.env.CANTORA_DEVSERVICE_BIN,
  join(root, process.env.BUILD_DIR ?? 'build/host', 'devservice/cantora-devservice'),
  join(root, 'build/devservice/cantora-devservice'),
].filter((p): p is string => !!p);
const binary = candidates.find((p) => existsSync(p));

interface Running {
  child: ChildProcess;
  base: string;
  email: string;
  password: string;
  data: string;
}

function startService(path: string): Promise<Running> {
  const data = mkdtempSync(join(tmpdir(), 'cantora-devservice-'));
  const child = spawn(path, ['--port', '0', '--data', data], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolveStart, reject) => {
    let email = '';
    let password = '';
    child.once('exit', (code) => reject(new Error(`devservice exited with ${code}`)));
    createInterface({ input: child.stdout! }).on('line', (line) => {
      const account = /^dev account: (\S+) (\S+)$/.exec(line);
      if (account) [, email, password] = account;
      const listening = /^listening on (http:\/\/127\.0\.0\.1:\d+)$/.exec(line);
      if (listening) resolveStart({ child, base: listening[1], email, password, data });
    });
  });
}

describe.skipIf(!binary)('against the development service', () => {
  let service: Running;
  let client: ServiceClient;

  beforeAll(async () => {
    service = await startService(binary!);
    client = new ServiceClient((input, init) => fetch(input, init), service.base);
  });
  afterAll(() => {
    service?.child.kill('SIGTERM');
    if (service) rmSync(service.data, { recursive: true, force: true });
  });

  it('signs the seeded account in and reads its profile and usage', async () => {
    const result = await client.login(service.email, service.password);
    expect(result.user.email).toBe(service.email);
    const [profile, usage] = await Promise.all([client.profile(result.accessToken), client.tokenUsage(result.accessToken)]);
    expect(profile.tokenBalance).toBe(12345);
    expect(usage).toMatchObject({ weekTotal: 0, usage: {} });
    expect(await client.config()).toEqual({ cantora: { appleSignIn: true } });
  });

  it('maps a wrong password to the wrong-password message', async () => {
    let error: unknown;
    try {
      await client.login(service.email, `${service.password}x`);
    } catch (err) {
      error = err;
    }
    expect(error).toBeInstanceOf(ApiError);
    expect(loginErrorMessage(error, (key) => key)).toBe('login.errWrong');
  });

  it('boots a session from a stored refresh token and rotates it', async () => {
    const first = await client.login(service.email, service.password);
    let stored: string | null = first.refreshToken;
    const store = createSessionStore({
      client,
      tokenStore: {
        load: async () => stored,
        save: async (token) => void (stored = token),
        clear: async () => void (stored = null),
      },
    });
    await store.getState().boot();
    expect(store.getState().status).toBe('signedIn');
    expect(stored).not.toBe(first.refreshToken);
    const token = await store.getState().accessToken();
    expect((await client.profile(token)).displayName).toBe('Dev User');
    await expect(client.refresh(first.refreshToken)).rejects.toMatchObject({ status: 401 });
  });

  it('signs in by QR once the approval page allows it', async () => {
    const start = await client.deviceStart('Test desk', 'windows');
    expect(await client.devicePoll(start.pollToken)).not.toHaveProperty('accessToken');
    const page = await fetch(start.url);
    expect(await page.text()).toContain('Test desk');
    const approve = await fetch(`${service.base}/dev/device`, {
      method: 'POST',
      body: new URLSearchParams({ code: start.code, email: service.email, password: service.password, decision: 'allow' }),
    });
    expect(approve.status).toBe(200);
    const answer = await client.devicePoll(start.pollToken);
    expect(answer.accessToken).toEqual(expect.any(String));
  });
});
