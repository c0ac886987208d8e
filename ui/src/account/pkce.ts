/** base64url without padding. */
export function base64Url(bytes: Uint8Array): string {
  let binary = '';
  for (const b of bytes) binary += String.fromCharCode(b);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

/** `count` bytes from the secure random source, in base64url. */
export function randomBase64Url(count: number): string {
  const bytes = new Uint8Array(count);
  crypto.getRandomValues(bytes);
  return base64Url(bytes);
}

/** The S256 challenge of a verifier: SHA-256 of its ASCII text, in base64url. */
export async function pkceChallenge(verifier: string): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(verifier));
  return base64Url(new Uint8Array(digest));
}

export interface Pkce {
  verifier: string;
  challenge: string;
}

/** A PKCE pair (RFC 7636, S256): a 43-character verifier from 32 random bytes and its challenge. */
export async function makePkce(): Promise<Pkce> {
  const verifier = randomBase64Url(32);
  return { verifier, challenge: await pkceChallenge(verifier) };
}
