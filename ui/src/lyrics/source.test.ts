import { describe, expect, it } from 'vitest';
import { candidateFromRecord } from './source';

describe('a library record as a candidate', () => {
  it('shows its title, artist and album without control characters', () => {
    const candidate = candidateFromRecord({
      id: 7,
      trackName: 'Title\u001b[31m\u0007',
      artistName: 'Art\nist',
      albumName: '\u009b\u0000',
      syncedLyrics: '[00:01.00]line',
    });
    expect(candidate?.title).toBe('Title[31m');
    expect(candidate?.details).toEqual(['Art ist']);
  });
});
