import { describe, expect, it } from 'vitest';
import { updateFailure, type UpdateFailure, type UpdateStep } from './failure';

describe('updateFailure', () => {
  it.each([
    ['only HTTPS addresses are accepted: http://127.0.0.1:8787/api/v1/cantora/latest.json', 'check', 'notHttps'],
    ['no update endpoint is configured', 'check', 'notSetUp'],
    ['no update-signing key is configured', 'install', 'notSetUp'],
    ['this installation cannot be updated', 'install', 'notSetUp'],
    ['error sending request for url (https://x/latest.json): Could not resolve host: x', 'check', 'network'],
    ['too many redirects for url (https://x/latest.json)', 'check', 'network'],
    ['error sending request for url (https://x/latest.json): no answer within 60 s', 'check', 'network'],
    ['error sending request for url (https://x/a.tar.gz): slower than 4 KiB/s for 60 s', 'install', 'slow'],
    ['error sending request for url (https://x/a.tar.gz): no answer within 900 s', 'install', 'slow'],
    ['error sending request for url (https://x/a.tar.gz): no data for 60 s', 'install', 'network'],
    ['the update manifest answered status 500', 'check', 'server'],
    ['the update manifest has no version', 'check', 'server'],
    ['the answer is larger than 1 MiB', 'check', 'server'],
    ['the download answered status 404', 'install', 'server'],
    ['the update was refused: the signature does not match', 'install', 'refused'],
    ['cannot write the new program folder', 'install', 'install'],
    ['something new', 'check', 'other'],
  ] as [string, UpdateStep, UpdateFailure][])('"%s" during the %s step is %s', (text, step, kind) => {
    expect(updateFailure(text, step)).toBe(kind);
  });

  it('reads an Error as its message and anything else as unknown', () => {
    expect(updateFailure(new Error('error sending request for url (https://x)'), 'check')).toBe('network');
    expect(updateFailure({ odd: true }, 'check')).toBe('other');
    expect(updateFailure(undefined, 'install')).toBe('install');
  });
});
