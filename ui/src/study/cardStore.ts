import { createStore, type StoreApi } from 'zustand/vanilla';
import type { CardAnswer, CardRequest, Deck } from '../account';
import type { TimedLine } from '../lyrics';
import type { StringStorage } from '../settings';
import { NEW_DECK, cardKey, type CardChoice, type DeckSelection } from './cards';

export const COLLECTED_KEY = 'cantora.collected.v1';
export const CARD_TARGET_KEY = 'cantora.cardTarget.v1';
/** Most saved keys kept across restarts. */
export const COLLECTED_LIMIT = 2000;

export interface CardState {
  saved: ReadonlySet<string>;
  pending: ReadonlySet<string>;
  decks: Deck[] | null;
  targets: Readonly<Record<string, DeckSelection>>;
  loadDecks(): Promise<void>;
  setTarget(lang: string, selection: DeckSelection): void;
  add(
    songKey: string,
    lang: string,
    title: string,
    artist: string,
    line: TimedLine,
    choice: CardChoice,
    selection: DeckSelection,
    newDeckTitle: string,
  ): Promise<CardAnswer>;
}

export type CardStore = StoreApi<CardState>;

export interface CardDeps {
  accessToken(): Promise<string>;
  decks(token: string): Promise<Deck[]>;
  addCard(token: string, card: CardRequest): Promise<CardAnswer>;
  gloss(): string;
  storage(): StringStorage | null;
}

function read<T>(storage: StringStorage | null, key: string, valid: (v: unknown) => v is T, empty: T): T {
  try {
    const text = storage?.getItem(key);
    if (!text) return empty;
    const value: unknown = JSON.parse(text);
    return valid(value) ? value : empty;
  } catch {
    return empty;
  }
}

function write(storage: StringStorage | null, key: string, value: unknown): void {
  try {
    storage?.setItem(key, JSON.stringify(value));
  } catch {
    // A full or missing storage only costs the memory across restarts.
  }
}

const isKeyList = (v: unknown): v is string[] => Array.isArray(v) && v.every((k) => typeof k === 'string');
const isTargets = (v: unknown): v is Record<string, string> =>
  v !== null && typeof v === 'object' && !Array.isArray(v) && Object.values(v).every((s) => typeof s === 'string');

/** The deck list, the deck chosen per song language and the cards already saved. */
export function createCardStore(deps: CardDeps): CardStore {
  const storage = deps.storage();
  // Only the latest deck request may set the list: an earlier answer holds older counts.
  let deckRequests = 0;
  return createStore<CardState>((set, get) => ({
    saved: new Set(read(storage, COLLECTED_KEY, isKeyList, [])),
    pending: new Set(),
    decks: null,
    targets: read(storage, CARD_TARGET_KEY, isTargets, {}),

    async loadDecks() {
      const request = ++deckRequests;
      try {
        const decks = await deps.decks(await deps.accessToken());
        if (request === deckRequests) set({ decks });
      } catch {
        // The list stays as it was; the selection falls back to the default deck.
      }
    },

    setTarget(lang, selection) {
      const targets = { ...get().targets, [lang]: selection };
      set({ targets });
      write(storage, CARD_TARGET_KEY, targets);
    },

    async add(songKey, lang, title, artist, line, choice, selection, newDeckTitle) {
      const key = cardKey(songKey, choice, selection);
      if (get().pending.has(key)) throw new Error('pending');
      set({ pending: new Set(get().pending).add(key) });
      try {
        const { hl, ...fields } = choice;
        const card: CardRequest = {
          lang,
          ...fields,
          line: line.tr ? { text: line.text, tr: line.tr, hl } : { text: line.text, hl },
          song: { title, artist },
          gloss: deps.gloss(),
        };
        if (selection === NEW_DECK) card.newDeckTitle = newDeckTitle;
        else if (selection !== '') card.deckId = selection;
        const answer = await deps.addCard(await deps.accessToken(), card);
        const saved = new Set(get().saved);
        saved.add(cardKey(songKey, choice, answer.deckId)).add(key);
        set({ saved });
        if (selection !== answer.deckId) get().setTarget(lang, answer.deckId);
        // The list's card counts change with every card added; a deck created or unknown to it is new to it.
        const decks = get().decks;
        const unknown = decks !== null && !decks.some((d) => d.lyrics && d.id === answer.deckId);
        if (answer.created || unknown || (decks !== null && !answer.duplicate)) void get().loadDecks();
        write(storage, COLLECTED_KEY, [...saved].slice(-COLLECTED_LIMIT));
        return answer;
      } finally {
        const pending = new Set(get().pending);
        pending.delete(key);
        set({ pending });
      }
    },
  }));
}

/** The deck a save goes to now: the stored target while its deck exists, else the song language's first lyric deck. */
export function selectedDeck(targets: Readonly<Record<string, string>>, decks: readonly Deck[] | null, lang: string): DeckSelection {
  const stored = targets[lang];
  if (stored === NEW_DECK) return NEW_DECK;
  if (decks === null) return '';
  if (stored !== undefined && stored !== '' && decks.some((d) => d.id === stored)) return stored;
  return decks.find((d) => d.lyrics && d.language === lang)?.id ?? '';
}
