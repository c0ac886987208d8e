import { createStore, type StoreApi } from 'zustand/vanilla';
import { KeyringUnavailableError } from '../bridge/host';
import { ApiError, NetworkError } from './errors';
import type { DeviceDescription } from './device';
import type { DevicePollAnswer, DeviceStart, SignInResult } from './types';

export const QR_POLL_MS = 2000;
const COUNTDOWN_MS = 1000;

export type QrState =
  | { kind: 'starting' }
  | { kind: 'waiting'; start: DeviceStart; secondsLeft: number }
  | { kind: 'error'; message: 'network' | 'failed' | 'keyring' }
  | { kind: 'denied' }
  | { kind: 'expired' };

export interface QrFlowDeps {
  client: {
    deviceStart(deviceName: string, platform: string): Promise<DeviceStart>;
    devicePoll(pollToken: string): Promise<DevicePollAnswer>;
  };
  describe: () => Promise<DeviceDescription>;
  adopt: (result: SignInResult) => Promise<void>;
  now?: () => number;
}

export interface QrFlow {
  state: QrState;
  /** Stops any attempt and starts a new one (entering the mode, or "Get a new QR code"). */
  start(): Promise<void>;
  /** Stops the attempt: pending timers are cancelled and late answers ignored. */
  stop(): void;
}

/** Seconds from `nowMs` to the ISO date-time, to the nearest whole second, never below 0. */
export function secondsUntil(expiresAt: string, nowMs: number): number {
  const at = Date.parse(expiresAt);
  if (!Number.isFinite(at)) return 0;
  return Math.max(0, Math.round((at - nowMs) / 1000));
}

/** 125 → "2:05". */
export function formatCountdown(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}

/** ABCD1234 → ABCD-1234. */
export function formatDeviceCode(code: string): string {
  return code.length > 4 ? `${code.slice(0, 4)}-${code.slice(4)}` : code;
}

/** QR device sign-in: start, poll every 2 s until approved, denied or expired, with a countdown. */
export function createQrFlow(deps: QrFlowDeps): StoreApi<QrFlow> {
  const now = deps.now ?? (() => Date.now());
  let attempt = 0;
  let pollTimer: ReturnType<typeof setTimeout> | null = null;
  let countdownTimer: ReturnType<typeof setInterval> | null = null;

  function clearTimers(): void {
    if (pollTimer !== null) clearTimeout(pollTimer);
    if (countdownTimer !== null) clearInterval(countdownTimer);
    pollTimer = null;
    countdownTimer = null;
  }

  return createStore<QrFlow>()((set, get) => {
    function schedulePoll(id: number, start: DeviceStart): void {
      pollTimer = setTimeout(() => void poll(id, start), QR_POLL_MS);
    }

    async function poll(id: number, start: DeviceStart): Promise<void> {
      pollTimer = null;
      let answer: DevicePollAnswer;
      try {
        answer = await deps.client.devicePoll(start.pollToken);
      } catch (err) {
        if (id !== attempt) return;
        if (err instanceof ApiError && err.status === 403) return finish({ kind: 'denied' });
        if (err instanceof ApiError && (err.status === 410 || err.status === 404)) return finish({ kind: 'expired' });
        return schedulePoll(id, start);
      }
      if (id !== attempt) return;
      if (answer && typeof answer === 'object' && 'accessToken' in answer && answer.accessToken !== undefined) {
        clearTimers();
        try {
          await deps.adopt(answer as SignInResult);
        } catch (err) {
          if (id === attempt) set({ state: { kind: 'error', message: err instanceof KeyringUnavailableError ? 'keyring' : 'failed' } });
        }
        return;
      }
      schedulePoll(id, start);
    }

    function finish(state: QrState): void {
      clearTimers();
      set({ state });
    }

    function tick(id: number): void {
      const current = get().state;
      if (id !== attempt || current.kind !== 'waiting') return;
      const secondsLeft = secondsUntil(current.start.expiresAt, now());
      // The countdown reaching 0 shows "expired"; polling goes on until the service says so.
      if (secondsLeft <= 0) {
        if (countdownTimer !== null) clearInterval(countdownTimer);
        countdownTimer = null;
        set({ state: { kind: 'expired' } });
      } else if (secondsLeft !== current.secondsLeft) {
        set({ state: { ...current, secondsLeft } });
      }
    }

    return {
      state: { kind: 'starting' },

      async start() {
        get().stop();
        const id = attempt;
        set({ state: { kind: 'starting' } });
        let start: DeviceStart;
        try {
          const device = await deps.describe();
          start = await deps.client.deviceStart(device.name, device.platform);
          if (!start || typeof start.pollToken !== 'string') throw new Error('unexpected device start');
        } catch (err) {
          if (id === attempt) set({ state: { kind: 'error', message: err instanceof NetworkError ? 'network' : 'failed' } });
          return;
        }
        if (id !== attempt) return;
        set({ state: { kind: 'waiting', start, secondsLeft: secondsUntil(start.expiresAt, now()) } });
        schedulePoll(id, start);
        tick(id);
        if (get().state.kind === 'waiting') countdownTimer = setInterval(() => tick(id), COUNTDOWN_MS);
      },

      stop() {
        attempt += 1;
        clearTimers();
      },
    };
  });
}
