import { describe, expect, it } from 'vitest';
import { rootClasses, roleOf } from './role';
import { platformTag, surfaceOf } from './errorReporting';

describe('window role and root classes', () => {
  it.each([
    ['', 'main'],
    ['?overlay=1', 'overlay'],
    ['?overlay=0', 'overlay'],
    ['?overlay', 'overlay'],
    ['?other=1', 'main'],
  ])('query %j gives the %s role', (search, role) => {
    expect(roleOf(search)).toBe(role);
    expect(surfaceOf(search)).toBe(role);
  });

  it.each([
    ['main', false, false, ['browser']],
    ['main', true, false, ['opaque']],
    ['main', true, true, []],
    ['overlay', true, false, ['opaque', 'overlay']],
    ['overlay', false, false, ['browser', 'overlay']],
  ] as const)('%s role, in host %s, mac %s → %j', (role, host, mac, classes) => {
    expect(rootClasses(role, host, mac)).toEqual(classes);
  });

  it('tags the platform of error reports', () => {
    expect(platformTag('Mozilla/5.0 (Macintosh)', true, true)).toBe('mac');
    expect(platformTag('Mozilla/5.0 (X11; Linux x86_64)', true, false)).toBe('linux');
    expect(platformTag('Mozilla/5.0 (Windows NT 10.0)', true, false)).toBe('windows');
    expect(platformTag('Mozilla/5.0 (X11; Linux x86_64)', false, false)).toBe('windows');
  });
});
