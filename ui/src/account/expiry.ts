/**
 * Seconds (fractional) for which a JSON Web Token stays valid at `nowMs`; 0 when expired or unreadable.
 * The signature is not checked: this only decides whether a cached token is worth sending.
 */
export function secondsUntilExpiry(token: string, nowMs: number = Date.now()): number {
  try {
    const parts = token.split('.');
    if (parts.length < 2) return 0;
    const base64 = parts[1].replace(/-/g, '+').replace(/_/g, '/');
    const padded = base64 + '='.repeat((4 - (base64.length % 4)) % 4);
    const payload: unknown = JSON.parse(new TextDecoder().decode(Uint8Array.from(atob(padded), (c) => c.charCodeAt(0))));
    const exp = (payload as { exp?: unknown } | null)?.exp;
    if (typeof exp !== 'number' || !Number.isFinite(exp)) return 0;
    return Math.max(0, exp - nowMs / 1000);
  } catch {
    return 0;
  }
}
