import { describe, expect, it } from 'vitest';
import { buildSettings } from './config';

describe('build settings', () => {
  it('point the service at the local development instance by default', () => {
    expect(buildSettings.serviceUrl).toBe('http://127.0.0.1:8787');
  });
});
