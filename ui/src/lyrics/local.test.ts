import { describe, expect, it } from 'vitest';
import { parseLocalAnswer } from './local';

const track = { title: 'Song', artist: 'Band', album: 'Album' };

describe('parseLocalAnswer', () => {
  it('turns each candidate into lyrics with the origin its place names', () => {
    const parsed = parseLocalAnswer(
      {
        candidates: [
          { source: 'file', id: 'tags', name: 'song.mp3', kind: 'synced', text: '[00:01.00]From the tags\n' },
          { source: 'file', id: 'lrc', name: 'song.lrc', kind: 'synced', text: '[00:01.00]Beside\n' },
          { source: 'folder', id: 'Band - Song.lrc', name: 'Band - Song.lrc', kind: 'plain', text: 'Plain words' },
        ],
        problems: [
          { source: 'file', reason: 'notRegular', name: 'song.mp3', message: 'song.mp3: not a regular file' },
          { source: 'folder', reason: 'something new', message: 'the lyrics folder cannot be read' },
        ],
      },
      track,
    );
    expect(parsed.candidates.map((c) => [c.source, c.id, c.origin, c.result.kind, c.preview[0]])).toEqual([
      ['file', 'tags', 'file', 'synced', 'From the tags'],
      ['file', 'lrc', 'beside', 'synced', 'Beside'],
      ['folder', 'Band - Song.lrc', 'folder', 'plain', 'Plain words'],
    ]);
    expect(parsed.candidates[0]).toMatchObject({ title: 'Song', details: ['Band', 'song.mp3'], result: { origin: 'file' } });
    expect(parsed.problems).toEqual([
      { source: 'file', reason: 'notRegular', name: 'song.mp3', message: 'song.mp3: not a regular file' },
      { source: 'folder', reason: 'unreadable', name: '', message: 'the lyrics folder cannot be read' },
    ]);
  });

  it.each<[string, unknown]>([
    ['nothing', null],
    ['a string', 'candidates'],
    ['candidates that are not a list', { candidates: { source: 'file' } }],
    ['an unknown source', { candidates: [{ source: 'lrclib', id: '1', kind: 'synced', text: 'x' }] }],
    ['an empty id', { candidates: [{ source: 'file', id: '', kind: 'synced', text: 'x' }] }],
    ['an unknown kind', { candidates: [{ source: 'file', id: 'tags', kind: 'instrumental', text: 'x' }] }],
    ['text that is not a string', { candidates: [{ source: 'file', id: 'tags', kind: 'plain', text: 5 }] }],
    ['a problem without a message', { problems: [{ source: 'file' }] }],
    ['line times without words', { candidates: [{ source: 'file', id: 'tags', kind: 'synced', text: '[999:59.99]\n'.repeat(1364) }] }],
    ['word times and tags without words', { candidates: [{ source: 'file', id: 'lrc', kind: 'synced', text: '[ar:Band]\n[00:01.00]<00:01.00> \n' }] }],
    ['blank plain text', { candidates: [{ source: 'folder', id: 'a.lrc', kind: 'plain', text: ' \n\t' }] }],
  ])('leaves out %s', (_, answer) => {
    expect(parseLocalAnswer(answer, track)).toEqual({ candidates: [], problems: [] });
  });
});
