// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { loadBuildSettings } from '../build-settings';

describe('loadBuildSettings', () => {
  it.each([
    [{}, 'http://127.0.0.1:8787/api/v1/cantora/latest.json'],
    [{ CANTORA_SERVICE_URL: 'https://svc.test' }, 'https://svc.test/api/v1/cantora/latest.json'],
    [{ CANTORA_UPDATE_URL: 'https://releases.test/latest.json' }, 'https://releases.test/latest.json'],
  ])('takes the update address from the service unless it is set (%o)', (env, expected) => {
    expect(loadBuildSettings(env).updateUrl).toBe(expected);
  });
});
