import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, type CardAnswer, type Deck } from '../account';
import { buildTimedLines, lyricsStore, mergeAnalysis, parseLrc } from '../lyrics';
import { DEMO_LRC, playerStore } from '../player';
import { testTrack } from '../player/testing';
import { defaultSettings, settingsStore } from '../settings';
import { NEW_DECK, type CardChoice } from './cards';
import { DEMO_ANALYSIS } from './demoAnalysis';
import { CardStore, TipStore } from './instances';
import { TipView } from './TipView';

const line = mergeAnalysis(buildTimedLines(parseLrc(DEMO_LRC).lines), DEMO_ANALYSIS)[0];
const rect = { left: 400, top: 300, bottom: 340, width: 40 };
const plainDeck: Deck = { id: 'd2', title: 'Everyday Japanese', cardCount: 1234, lyrics: false, language: 'ja' };

function open(ti: number, pinned: boolean) {
  const tok = line.segs[ti].tok!;
  const spans = (line.spans ?? []).filter((s) => s.a <= ti && ti <= s.b);
  act(() => TipStore.getState().show({ line, tok, spans, rect, pinned }));
}

describe('the word tip', () => {
  const real = { add: CardStore.getState().add, loadDecks: CardStore.getState().loadDecks };
  let notices: [string, string][];
  let adds: { choice: CardChoice; selection: string; name: string }[];
  let answer: () => Promise<CardAnswer>;

  beforeEach(() => {
    notices = [];
    adds = [];
    answer = async () => ({ deckId: 'n1', deckTitle: 'Lyric Words・Japanese', created: true, duplicate: false });
    settingsStore.setState({ ...defaultSettings('en-US'), uiLang: 'en', gloss: 'en' });
    lyricsStore.setState({ lang: 'ja' });
    playerStore.getState().applyReport({ track: testTrack(), denied: [], supported: true }, performance.now());
    CardStore.setState({
      decks: [plainDeck],
      targets: {},
      saved: new Set(),
      loadDecks: async () => undefined,
      add: async (_song, _lang, _title, _artist, _line, choice, selection, name) => {
        adds.push({ choice, selection, name });
        return answer();
      },
    });
    render(<TipView notify={(msg, kind) => notices.push([msg, kind])} />);
  });
  afterEach(() => {
    cleanup();
    act(() => TipStore.getState().close());
    CardStore.setState({ ...real, decks: null, targets: {}, saved: new Set() });
  });

  it('shows the word, its reading, part of speech, meaning, base form and grammar, and the pin hint', () => {
    open(2, false);
    const tip = screen.getByTestId('tip');
    expect(tip.querySelector('.tip-surface')?.textContent).toBe('鳴って');
    expect(tip.querySelector('.chip-pos')?.textContent).toBe('動詞・て形');
    expect(tip.querySelector('.tip-meaning')?.textContent).toBe('發出聲響（正在）');
    expect(tip.querySelector('.tip-lemma')?.textContent).toBe('Base form: 鳴る（なる）');
    expect(tip.querySelector('.tip-span')?.textContent).toBe('Grammar 〜て（も） 讓步或假定動詞的て形＋も，表示「即使…也…」');
    expect(tip.textContent).toContain('Click to pin it, then save it to a deck');
    expect(tip.className).toBe('tip');
  });

  it('offers the default deck first, the decks with counts and a new deck; warns for a deck that is not a lyric deck', () => {
    open(6, true);
    const select = screen.getByTestId('tip-deck') as HTMLSelectElement;
    expect(Array.from(select.options, (o) => o.textContent)).toEqual([
      'Lyric Words・Japanese (new deck)',
      'Everyday Japanese (1,234)',
      '+ New deck…',
    ]);
    expect(select.value).toBe('');
    expect(screen.queryByText(/can’t be published/)).toBeNull();
    fireEvent.change(select, { target: { value: 'd2' } });
    expect(CardStore.getState().targets).toEqual({ ja: 'd2' });
    expect(screen.getByText('Once it has lyric cards, this deck can’t be published to the Library.')).toBeTruthy();
  });

  it('lists no default deck once a lyric deck for the song language exists, and preselects that deck', () => {
    const lyricDeck: Deck = { id: 'l1', title: 'Lyric Words・Japanese', cardCount: 4, lyrics: true, language: 'ja' };
    const koreanDeck: Deck = { id: 'l2', title: 'Lyric Words・Korean', cardCount: 2, lyrics: true, language: 'ko' };
    act(() => CardStore.setState({ decks: [plainDeck, koreanDeck, lyricDeck] }));
    open(6, true);
    const select = screen.getByTestId('tip-deck') as HTMLSelectElement;
    expect(Array.from(select.options, (o) => o.textContent)).toEqual([
      'Everyday Japanese (1,234)',
      'Lyric Words・Korean (2)',
      'Lyric Words・Japanese (4)',
      '+ New deck…',
    ]);
    expect(select.value).toBe('l1');
  });

  it('saves to the default deck with the saved notice, then shows the saved look; a duplicate gets its notice', async () => {
    open(6, true);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: /^Word\s*夢$/ })));
    expect(adds).toEqual([{ choice: expect.objectContaining({ front: '夢' }), selection: '', name: '' }]);
    expect(notices).toEqual([
      ['Saved to “Lyric Words・Japanese”. Open this deck in the phone app and download the update to see it.', 'success'],
    ]);
    answer = async () => ({ deckId: 'd2', deckTitle: 'Everyday Japanese', created: false, duplicate: true });
    act(() => CardStore.getState().setTarget('ja', 'd2'));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: /^Word\s*夢$/ })));
    expect(notices[1]).toEqual(['“夢” is already in “Everyday Japanese”', 'success']);
  });

  it('keeps every button disabled while a new deck has no name, and sends the trimmed name', async () => {
    act(() => CardStore.getState().setTarget('ja', NEW_DECK));
    open(2, true);
    const field = screen.getByPlaceholderText('New deck name, e.g. Lumaro words') as HTMLInputElement;
    expect(document.activeElement).toBe(field);
    expect(field.maxLength).toBe(60);
    const buttons = () => screen.getAllByRole('button') as HTMLButtonElement[];
    expect(buttons().map((b) => [b.textContent, b.disabled])).toEqual([
      ['Word鳴る', true],
      ['Grammar〜て（も）', true],
    ]);
    fireEvent.change(field, { target: { value: '   ' } });
    expect(buttons().every((b) => b.disabled)).toBe(true);
    fireEvent.change(field, { target: { value: '  Songs  ' } });
    await act(async () => fireEvent.click(buttons()[1]));
    expect(adds[0]).toMatchObject({ selection: NEW_DECK, name: 'Songs' });
    expect(field.value).toBe('');
  });

  it('says a token without choices cannot be saved, pinned or not, and shows the mapped message when a save fails', async () => {
    const noMeaning = 'This word has no meaning in the analysis, so it can’t be saved as a card';
    open(1, false);
    expect(screen.getByTestId('tip').textContent).toContain(noMeaning);
    expect(screen.getByTestId('tip').textContent).not.toContain('Click to pin it');
    open(1, true);
    expect(screen.getByTestId('tip').textContent).toContain(noMeaning);
    expect(screen.getByTestId('tip').textContent).toContain('Press Esc or click elsewhere to close');
    expect(screen.queryByTestId('tip-deck')).toBeNull();
    act(() => TipStore.getState().close());
    answer = async () => Promise.reject(new ApiError(409, 'full'));
    open(6, true);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: /^Word\s*夢$/ })));
    expect(notices).toEqual([['This deck is full (3,000 cards).', 'error']]);
  });

  it('places the tip again when the interface language changes its height', () => {
    // Layout stand-in: the tip is taller in Japanese (longer hints), as a real layout would make it.
    const height = vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockImplementation(function (this: HTMLElement) {
      return this.dataset.testid === 'tip' ? (settingsStore.getState().uiLang === 'ja' ? 160 : 100) : 0;
    });
    const frameWidth = vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(1000);
    const frameHeight = vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(700);
    open(6, false);
    // The token's top is 300: the tip's bottom sits 10 above it.
    expect(screen.getByTestId('tip').style.top).toBe('190px');
    act(() => settingsStore.getState().set({ uiLang: 'ja' }));
    expect(screen.getByTestId('tip').style.top).toBe('130px');
    for (const spy of [height, frameWidth, frameHeight]) spy.mockRestore();
  });

  it('closes a pinned tip on Escape', () => {
    open(6, true);
    expect(screen.getByTestId('tip').className).toBe('tip pinned');
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByTestId('tip')).toBeNull();
  });
});
