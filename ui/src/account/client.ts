import { apiErrorFrom, ApiError, NetworkError } from './errors';
import type {
  AccountUser,
  AnalyzeAnswer,
  AnalyzeRequest,
  CardAnswer,
  CardRequest,
  Deck,
  DevicePollAnswer,
  DeviceStart,
  Profile,
  ServiceConfig,
  SignInResult,
  TokenUsage,
} from './types';

export type FetchFunction = (input: string, init?: RequestInit) => Promise<Response>;

interface Call {
  method: 'GET' | 'POST';
  path: string;
  token?: string;
  body?: unknown;
}

/**
 * Every exchange with the Vocabrie service. Holds no state: the caller supplies the access token.
 * Failures are `ApiError` (an answer outside 200–299) or `NetworkError` (no answer); nothing retries.
 */
export class ServiceClient {
  private readonly fetchFn: FetchFunction;
  private readonly baseUrl: string;

  constructor(fetchFn: FetchFunction, baseUrl: string) {
    this.fetchFn = fetchFn;
    this.baseUrl = baseUrl.replace(/\/+$/, '');
  }

  login(email: string, password: string): Promise<SignInResult> {
    return this.call({ method: 'POST', path: '/auth/login', body: { email, password } });
  }

  refresh(refreshToken: string): Promise<SignInResult> {
    return this.call({ method: 'POST', path: '/auth/refresh', body: { refreshToken } });
  }

  async profile(accessToken: string): Promise<Profile> {
    const answer = await this.call<{ user: Profile }>({ method: 'GET', path: '/users/me', token: accessToken });
    return (answer as { user?: Profile } | null)?.user as Profile;
  }

  tokenUsage(accessToken: string): Promise<TokenUsage> {
    return this.call({ method: 'GET', path: '/users/me/tokens', token: accessToken });
  }

  config(): Promise<ServiceConfig> {
    return this.call({ method: 'GET', path: '/config' });
  }

  social(provider: string, idToken: string): Promise<SignInResult> {
    return this.call({ method: 'POST', path: '/auth/social', body: { provider, idToken } });
  }

  appleExchange(ticket: string, verifier: string): Promise<SignInResult> {
    return this.call({ method: 'POST', path: '/auth/apple/web/exchange', body: { ticket, verifier } });
  }

  deviceStart(deviceName: string, platform: string): Promise<DeviceStart> {
    return this.call({ method: 'POST', path: '/auth/device/start', body: { deviceName, platform } });
  }

  devicePoll(pollToken: string): Promise<DevicePollAnswer> {
    return this.call({ method: 'POST', path: '/auth/device/poll', body: { pollToken } });
  }

  /** The stored analysis for a content key, or null when the song has not been analysed yet (404). */
  async lyricsLookup<Doc = unknown>(accessToken: string, key: string): Promise<Doc | null> {
    try {
      const answer = await this.call<{ analysis: Doc }>({
        method: 'GET',
        path: `/lyrics/analysis/${key}`,
        token: accessToken,
      });
      return ((answer as { analysis?: Doc } | null)?.analysis ?? null) as Doc | null;
    } catch (err) {
      if (err instanceof ApiError && err.status === 404) return null;
      throw err;
    }
  }

  async lyricsDecks(accessToken: string): Promise<Deck[]> {
    const answer = await this.call<{ decks: Deck[] }>({ method: 'GET', path: '/lyrics/decks', token: accessToken });
    return (answer as { decks?: Deck[] } | null)?.decks ?? [];
  }

  lyricsAddCard(accessToken: string, card: CardRequest): Promise<CardAnswer> {
    return this.call({ method: 'POST', path: '/lyrics/cards', token: accessToken, body: card });
  }

  lyricsAnalyze<Doc = unknown>(accessToken: string, request: AnalyzeRequest): Promise<AnalyzeAnswer<Doc>> {
    const { lang, gloss, lines } = request;
    return this.call({ method: 'POST', path: '/lyrics/analyze', token: accessToken, body: { lang, gloss, lines } });
  }

  private async call<T>({ method, path, token, body }: Call): Promise<T> {
    const headers: Record<string, string> = { 'Content-Type': 'application/json' };
    if (token !== undefined) headers.Authorization = `Bearer ${token}`;
    const init: RequestInit = { method, headers };
    if (body !== undefined) init.body = JSON.stringify(body);

    let response: Response;
    let text: string;
    try {
      response = await this.fetchFn(`${this.baseUrl}/api/v1${path}`, init);
      text = await response.text();
    } catch (err) {
      throw new NetworkError(err instanceof Error ? err.message : String(err));
    }
    let parsed: unknown = null;
    if (text !== '') {
      try {
        parsed = JSON.parse(text);
      } catch {
        parsed = null;
      }
    }
    if (response.status < 200 || response.status > 299) throw apiErrorFrom(response.status, parsed);
    return parsed as T;
  }
}

export type { AccountUser };
