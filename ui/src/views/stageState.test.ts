import { describe, expect, it } from 'vitest';
import { selectStageState, type StageInputs } from './stageState';

const base: StageInputs = {
  probing: false,
  songKey: 'a|b|200',
  denied: [],
  supported: true,
  inHost: true,
  lyricsSong: 'a|b|200',
  lyricsStatus: 'ready',
  resultKind: 'synced',
  plain: null,
  lines: [{}],
};
const noTrack: Partial<StageInputs> = { songKey: null, lyricsSong: null, lyricsStatus: 'idle', resultKind: null, lines: null };

describe('selectStageState', () => {
  it.each<[string, Partial<StageInputs>, string]>([
    ['probing wins over everything', { probing: true, ...noTrack, denied: ['spotify'] }, 'empty'],
    ['no track with a denied player', { ...noTrack, denied: ['music', 'spotify'] }, 'denied'],
    ['no track, reading supported', { ...noTrack }, 'idle'],
    ['no track, another player plays, not followed', { ...noTrack, elsewhere: 'Rhythmbox' }, 'elsewhere'],
    ['no track, another player plays, all followed', { ...noTrack, elsewhere: 'Rhythmbox', followAll: true }, 'idle'],
    ['a denied player wins over another player', { ...noTrack, denied: ['music'], elsewhere: 'Rhythmbox' }, 'denied'],
    ['a track wins over another player', { elsewhere: 'Rhythmbox' }, 'lines'],
    ['no track, not supported in the host', { ...noTrack, supported: false }, 'unsupported'],
    ['no track, not supported in a browser', { ...noTrack, supported: false, inHost: false }, 'preview'],
    ['lyrics of another song', { lyricsSong: 'other|x|1' }, 'loading'],
    ['lyrics loading', { lyricsStatus: 'loading', resultKind: null, lines: null }, 'loading'],
    ['lyrics idle', { lyricsSong: null, lyricsStatus: 'idle', resultKind: null, lines: null }, 'loading'],
    ['lookup failed', { lyricsStatus: 'error', resultKind: null, lines: null }, 'error'],
    ['synced with lines', {}, 'lines'],
    ['plain with lines', { resultKind: 'plain', plain: ['la la'], lines: null }, 'plain'],
    ['instrumental', { resultKind: 'instrumental', lines: null }, 'instrumental'],
    ['nothing found', { resultKind: 'none', lines: null }, 'notFound'],
    ['synced with only blank lines', { lines: [] }, 'notFound'],
    ['plain with no lines', { resultKind: 'plain', plain: [], lines: null }, 'notFound'],
  ])('%s', (_name, patch, kind) => {
    expect(selectStageState({ ...base, ...patch }).kind).toBe(kind);
  });

  it('names the denied players in order', () => {
    expect(selectStageState({ ...base, ...noTrack, denied: ['music', 'spotify'] })).toEqual({
      kind: 'denied',
      players: ['music', 'spotify'],
    });
  });
});
