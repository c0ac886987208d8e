import { describe, expect, it, vi } from 'vitest';
import type { CardAnswer, CardRequest, Deck } from '../account';
import { buildTimedLines, mergeAnalysis, parseLrc } from '../lyrics';
import { DEMO_LRC } from '../player';
import { cardChoices, cardKey, NEW_DECK } from './cards';
import { CARD_TARGET_KEY, COLLECTED_KEY, COLLECTED_LIMIT, createCardStore, selectedDeck } from './cardStore';
import { DEMO_ANALYSIS } from './demoAnalysis';

const line = mergeAnalysis(buildTimedLines(parseLrc(DEMO_LRC).lines), DEMO_ANALYSIS)[0];
const yume = cardChoices(line.segs[6].tok!, [], line)[0];
const lyricDeck: Deck = { id: 'd1', title: 'Lyric Words・Japanese', cardCount: 3, lyrics: true, language: 'ja' };
const plainDeck: Deck = { id: 'd2', title: 'Everyday Japanese', cardCount: 40, lyrics: false, language: 'ja' };

function memoryStorage(initial: Record<string, string> = {}) {
  const items = new Map(Object.entries(initial));
  return {
    items,
    getItem: (k: string) => items.get(k) ?? null,
    setItem: (k: string, v: string) => void items.set(k, v),
    removeItem: (k: string) => void items.delete(k),
  };
}

function harness(options: { answer?: CardAnswer; initial?: Record<string, string>; decks?: Deck[] } = {}) {
  const storage = memoryStorage(options.initial);
  const sent: CardRequest[] = [];
  let deckLoads = 0;
  let release: () => void = () => undefined;
  const gate = { hold: false };
  const store = createCardStore({
    accessToken: async () => 'token',
    decks: async () => {
      deckLoads++;
      return options.decks ?? [lyricDeck, plainDeck];
    },
    addCard: async (_token, card) => {
      sent.push(card);
      if (gate.hold) await new Promise<void>((r) => (release = r));
      return options.answer ?? { deckId: 'd1', deckTitle: 'Lyric Words・Japanese', created: false, duplicate: false };
    },
    gloss: () => 'zh-TW',
    storage: () => storage,
  });
  return { store, storage, sent, gate, release: () => release(), deckLoads: () => deckLoads };
}

const add = (store: ReturnType<typeof harness>['store'], selection: string, name = '') =>
  store.getState().add('song|artist|50', 'ja', 'Title', 'Artist', line, yume, selection, name);

describe('CardStore', () => {
  it('sends the card body with the line, its translation and the stretch, and no deck for the default deck', async () => {
    const { store, sent } = harness();
    await add(store, '');
    expect(sent[0]).toEqual({
      lang: 'ja',
      kind: 'word',
      front: '夢',
      reading: 'ゆめ',
      meaning: '夢境',
      pos: '名詞',
      line: { text: '目覚ましが鳴っても まだ夢の続き', tr: '即使鬧鐘響了，夢境還沒結束', hl: [12, 13] },
      song: { title: 'Title', artist: 'Artist' },
      gloss: 'zh-TW',
    });
    await add(store, NEW_DECK, 'Mine');
    expect(sent[1]).toMatchObject({ newDeckTitle: 'Mine' });
    expect(sent[1].deckId).toBeUndefined();
  });

  it('refuses a second save of the same key while the first runs, and frees the key afterwards', async () => {
    const { store, gate, release } = harness();
    gate.hold = true;
    const first = add(store, 'd1');
    await Promise.resolve();
    expect(store.getState().pending.has(cardKey('song|artist|50', yume, 'd1'))).toBe(true);
    await expect(add(store, 'd1')).rejects.toThrow('pending');
    release();
    await first;
    expect(store.getState().pending.size).toBe(0);
  });

  it('remembers the save under the chosen and the used deck and preselects the used deck next time', async () => {
    const { store, storage, deckLoads } = harness({ answer: { deckId: 'new1', deckTitle: 'Lyric Words', created: true, duplicate: false } });
    await add(store, '');
    const { saved, targets } = store.getState();
    expect([...saved]).toEqual([cardKey('song|artist|50', yume, 'new1'), cardKey('song|artist|50', yume, '')]);
    expect(targets).toEqual({ ja: 'new1' });
    expect(JSON.parse(storage.items.get(CARD_TARGET_KEY)!)).toEqual({ ja: 'new1' });
    expect(JSON.parse(storage.items.get(COLLECTED_KEY)!)).toHaveLength(2);
    // A created deck reloads the list.
    expect(deckLoads()).toBe(1);
  });

  it.each([
    ['a card added to a listed deck', { deckId: 'd1', created: false, duplicate: false }, true, 2],
    ['a duplicate in a listed deck', { deckId: 'd1', created: false, duplicate: true }, true, 1],
    ['a duplicate in a deck the list does not hold as a lyric deck', { deckId: 'd9', created: false, duplicate: true }, true, 2],
    ['a card added before the list was ever loaded', { deckId: 'd1', created: false, duplicate: false }, false, 0],
  ] as const)('after %s the deck list is reloaded only when it changed (loads: %j)', async (_name, answer, loaded, loads) => {
    const { store, deckLoads } = harness({ answer: { ...answer, deckTitle: 'x' } });
    if (loaded) await store.getState().loadDecks();
    await add(store, 'd1');
    await Promise.resolve();
    expect(deckLoads()).toBe(loads);
    expect(store.getState().decks === null).toBe(!loaded);
  });

  it('shows the counts of the latest deck list after saves, whatever order the list answers arrive in', async () => {
    const answers: ((decks: Deck[]) => void)[] = [];
    const store = createCardStore({
      accessToken: async () => 'token',
      decks: () => new Promise<Deck[]>((resolve) => answers.push(resolve)),
      addCard: async () => ({ deckId: 'd1', deckTitle: 'x', created: false, duplicate: false }),
      gloss: () => 'en',
      storage: () => null,
    });
    const first = store.getState().loadDecks();
    await Promise.resolve();
    answers[0]([{ ...lyricDeck, cardCount: 3 }]);
    await first;
    await add(store, 'd1');
    await add(store, 'd1');
    await vi.waitFor(() => expect(answers).toHaveLength(3));
    answers[2]([{ ...lyricDeck, cardCount: 5 }]);
    answers[1]([{ ...lyricDeck, cardCount: 4 }]);
    await vi.waitFor(() => expect(store.getState().decks?.[0].cardCount).toBe(5));
    await new Promise((r) => setTimeout(r, 0));
    expect(store.getState().decks?.[0].cardCount).toBe(5);
  });

  it('keeps the most recent 2000 saved keys across restarts, and reads unreadable records as empty', async () => {
    const old = Array.from({ length: COLLECTED_LIMIT }, (_, i) => `k${i}`);
    const { store, storage } = harness({ initial: { [COLLECTED_KEY]: JSON.stringify(old), [CARD_TARGET_KEY]: '{bad' } });
    expect(store.getState().saved.size).toBe(COLLECTED_LIMIT);
    expect(store.getState().targets).toEqual({});
    await add(store, 'd1');
    const kept = JSON.parse(storage.items.get(COLLECTED_KEY)!) as string[];
    expect(kept).toHaveLength(COLLECTED_LIMIT);
    expect(kept[0]).toBe('k1');
    expect(kept.at(-1)).toBe(cardKey('song|artist|50', yume, 'd1'));
    expect(store.getState().saved.size).toBe(COLLECTED_LIMIT + 1);
  });

  it('keeps the deck list as it was when loading fails', async () => {
    const store = createCardStore({
      accessToken: async () => 'token',
      decks: async () => Promise.reject(new Error('down')),
      addCard: async () => Promise.reject(new Error('unused')),
      gloss: () => 'en',
      storage: () => null,
    });
    await store.getState().loadDecks();
    expect(store.getState().decks).toBeNull();
  });
});

describe('selectedDeck', () => {
  it.each([
    ['the stored deck while it exists', { ja: 'd2' }, [lyricDeck, plainDeck], 'd2'],
    ['the first lyric deck of the language for a stored deck that is gone', { ja: 'gone' }, [plainDeck, lyricDeck], 'd1'],
    ['the default deck without a lyric deck of the language', {}, [plainDeck], ''],
    ['the default deck while the list is not loaded', { ja: 'd2' }, null, ''],
    ['a new deck while one is being named', { ja: NEW_DECK }, null, NEW_DECK],
  ])('is %s', (_name, targets, decks, expected) => {
    expect(selectedDeck(targets, decks, 'ja')).toBe(expected);
  });
});
