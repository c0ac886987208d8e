import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, NetworkError } from './errors';
import { createQrFlow, formatCountdown, formatDeviceCode, QR_POLL_MS } from './qrFlow';
import type { DevicePollAnswer, DeviceStart, SignInResult } from './types';

const NOW = Date.UTC(2026, 0, 1, 12, 0, 0);
const start: DeviceStart = {
  pollToken: 'p1',
  code: 'ABCD1234',
  url: 'http://127.0.0.1:8787/dev/device?code=ABCD1234',
  expiresAt: new Date(NOW + 125_000).toISOString(),
};
const signedIn: SignInResult = { accessToken: 'a', refreshToken: 'r', user: { id: 1, email: 'e', displayName: '' } };

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});
afterEach(() => vi.useRealTimers());

function flowAnswering(poll: () => Promise<DevicePollAnswer>, deviceStart = async () => start) {
  const client = { deviceStart: vi.fn(deviceStart), devicePoll: vi.fn(poll) };
  const adopt = vi.fn(async () => undefined);
  const flow = createQrFlow({ client, describe: async () => ({ name: 'Desk', platform: 'windows' }), adopt });
  return { flow, client, adopt };
}

async function advance(ms: number) {
  await vi.advanceTimersByTimeAsync(ms);
}

describe('QR device sign-in', () => {
  it('shows the start record with a 2:05 countdown, polls every 2 s and adopts the approval', async () => {
    let answer: () => Promise<DevicePollAnswer> = async () => ({ status: 'pending' });
    const { flow, client, adopt } = flowAnswering(() => answer());
    await flow.getState().start();
    expect(client.deviceStart).toHaveBeenCalledWith('Desk', 'windows');
    expect(flow.getState().state).toMatchObject({ kind: 'waiting', secondsLeft: 125 });
    expect(formatCountdown(125)).toBe('2:05');

    await advance(QR_POLL_MS - 1);
    expect(client.devicePoll).not.toHaveBeenCalled();
    await advance(1);
    expect(client.devicePoll).toHaveBeenCalledWith('p1');
    expect(flow.getState().state).toMatchObject({ kind: 'waiting', secondsLeft: 123 });

    answer = async () => signedIn;
    await advance(QR_POLL_MS);
    expect(adopt).toHaveBeenCalledWith(signedIn);
    await advance(QR_POLL_MS * 3);
    expect(client.devicePoll).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['403 ends as denied', new ApiError(403, 'denied'), 'denied'],
    ['410 ends as expired', new ApiError(410, 'gone'), 'expired'],
    ['404 ends as expired', new ApiError(404, 'unknown'), 'expired'],
  ])('%s and polls no more', async (_, error, kind) => {
    const { flow, client } = flowAnswering(() => Promise.reject(error));
    await flow.getState().start();
    await advance(QR_POLL_MS);
    expect(flow.getState().state.kind).toBe(kind);
    await advance(QR_POLL_MS * 5);
    expect(client.devicePoll).toHaveBeenCalledTimes(1);
  });

  it('keeps polling through server and network failures', async () => {
    const failures = [new ApiError(500, 'HTTP 500'), new NetworkError('down'), new ApiError(502, 'x')];
    const { flow, client } = flowAnswering(() => Promise.reject(failures.shift() ?? new ApiError(500, 'x')));
    await flow.getState().start();
    await advance(QR_POLL_MS * 4);
    expect(client.devicePoll).toHaveBeenCalledTimes(4);
    expect(flow.getState().state.kind).toBe('waiting');
  });

  it('shows expired when the countdown reaches 0', async () => {
    const { flow } = flowAnswering(async () => ({}));
    await flow.getState().start();
    await advance(125_000);
    expect(flow.getState().state.kind).toBe('expired');
  });

  it('ignores an answer that arrives after the attempt was stopped', async () => {
    let release!: (a: DevicePollAnswer) => void;
    const { flow, adopt } = flowAnswering(() => new Promise((resolve) => (release = resolve)));
    await flow.getState().start();
    await advance(QR_POLL_MS);
    flow.getState().stop();
    release(signedIn);
    await advance(QR_POLL_MS * 2);
    expect(adopt).not.toHaveBeenCalled();
  });

  it.each([
    ['network', new NetworkError('down')],
    ['failed', new ApiError(500, 'x')],
  ])('a start that fails shows error "%s"', async (message, error) => {
    const { flow } = flowAnswering(async () => ({}), () => Promise.reject(error));
    await flow.getState().start();
    expect(flow.getState().state).toEqual({ kind: 'error', message });
  });

  it('writes the typed code as ABCD-1234', () => {
    expect(formatDeviceCode('ABCD1234')).toBe('ABCD-1234');
  });
});
