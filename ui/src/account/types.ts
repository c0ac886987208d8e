/** The signed-in account; further fields travel with it unchanged. */
export interface AccountUser {
  id: string | number;
  email: string;
  displayName: string;
  [field: string]: unknown;
}

/** Answer of every sign-in endpoint and of the refresh endpoint. */
export interface SignInResult {
  accessToken: string;
  refreshToken: string;
  user: AccountUser;
}

export interface ServiceConfig {
  cantora?: { appleSignIn?: boolean; [field: string]: unknown };
  [field: string]: unknown;
}

export interface DeviceStart {
  pollToken: string;
  code: string;
  url: string;
  expiresAt: string;
}

/** Before approval an object without `accessToken`; afterwards a sign-in result. */
export type DevicePollAnswer = SignInResult | { accessToken?: undefined; [field: string]: unknown };

export interface Profile {
  displayName: string;
  tokenBalance: number;
  [field: string]: unknown;
}

export interface TokenUsage {
  usage: Record<string, number>;
  weekTotal: number;
  weekLabel?: string;
}

export interface Deck {
  id: string;
  title: string;
  cardCount: number;
  lyrics: boolean;
  language: string;
}

export interface CardRequest {
  lang: string;
  kind: 'word' | 'phrase' | 'grammar';
  front: string;
  reading?: string;
  meaning: string;
  pos?: string;
  note?: string;
  line: { text: string; tr?: string; hl: [number, number] };
  song: { title: string; artist: string };
  gloss: string;
  deckId?: string;
  newDeckTitle?: string;
}

export interface CardAnswer {
  deckId: string;
  deckTitle: string;
  created: boolean;
  duplicate: boolean;
}

export interface AnalyzeRequest {
  lang: string;
  gloss: string;
  lines: string[];
}

export interface AnalyzeAnswer<Doc = unknown> {
  analysis: Doc;
  charged?: number;
  cached?: boolean;
}
