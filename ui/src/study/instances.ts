import { useStore } from 'zustand';
import { accessToken, serviceClient } from '../account';
import type { AnalysisDocument } from '../lyrics';
import { settingsStore } from '../settings';
import { createAnalysisStore, type AnalysisState } from './analysisStore';
import { createCardStore, type CardState } from './cardStore';
import { createTipPointer } from './pointer';
import { createTipStore, type TipState } from './tipStore';

/** The main window's analysis store. */
export const AnalysisStore = createAnalysisStore({
  accessToken,
  lookup: (token, key) => serviceClient.lyricsLookup<AnalysisDocument>(token, key),
  analyze: (token, request) => serviceClient.lyricsAnalyze<AnalysisDocument>(token, request),
  gloss: () => settingsStore.getState().gloss,
});

export function useAnalysis<T>(selector: (state: AnalysisState) => T): T {
  return useStore(AnalysisStore, selector);
}

/** The document the shown lines merge with: only while the analysis is ready. */
export function readyDocument(state: Pick<AnalysisState, 'status' | 'analysis'>): AnalysisDocument | null {
  return state.status === 'ready' ? state.analysis : null;
}

/** The main window's word tip. */
export const TipStore = createTipStore();
/** The stage's pointer rules for tips. */
export const tipPointer = createTipPointer(TipStore);

export function useTip<T>(selector: (state: TipState) => T): T {
  return useStore(TipStore, selector);
}

/** The main window's decks and saved cards. */
export const CardStore = createCardStore({
  accessToken,
  decks: (token) => serviceClient.lyricsDecks(token),
  addCard: (token, card) => serviceClient.lyricsAddCard(token, card),
  gloss: () => settingsStore.getState().gloss,
  storage: () => (typeof window === 'undefined' ? null : window.localStorage),
});

export function useCards<T>(selector: (state: CardState) => T): T {
  return useStore(CardStore, selector);
}
