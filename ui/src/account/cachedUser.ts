import type { AccountUser } from './types';

export const CACHED_USER_KEY = 'cantora.user';

function storage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/** The last signed-in user, or null when missing or unreadable. */
export function readCachedUser(): AccountUser | null {
  try {
    const text = storage()?.getItem(CACHED_USER_KEY);
    if (!text) return null;
    const user: unknown = JSON.parse(text);
    return user !== null && typeof user === 'object' && !Array.isArray(user) ? (user as AccountUser) : null;
  } catch {
    return null;
  }
}

export function writeCachedUser(user: AccountUser): void {
  try {
    storage()?.setItem(CACHED_USER_KEY, JSON.stringify(user));
  } catch {
    /* a full or blocked storage only loses the offline fallback */
  }
}

export function removeCachedUser(): void {
  try {
    storage()?.removeItem(CACHED_USER_KEY);
  } catch {
    /* nothing to remove */
  }
}
