import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { APP_VERSION, buildSettings, sharedFacts } from './config';

// Vitest runs in ui/, like Vite.
const readConfig = (name: string) => JSON.parse(readFileSync(resolve(process.cwd(), '../config', name), 'utf8'));

describe('build settings', () => {
  it('point the service at the local development instance by default', () => {
    expect(buildSettings.serviceUrl).toBe('http://127.0.0.1:8787');
  });

  it('carry the facts the host shares from config/, not a copy of them', () => {
    expect(APP_VERSION).toBe(readConfig('manifest.json').identity.version);
    expect(sharedFacts).toEqual({ version: APP_VERSION, ...readConfig('shared.json') });
    expect(sharedFacts.demoSong.seekLimitSeconds).toBeLessThan(sharedFacts.demoSong.durationSeconds);
  });
});
