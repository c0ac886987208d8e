/** The avatar letter: first character, upper-cased, of the display name, else of the e-mail, else "?". */
export function avatarLetter(user: { displayName?: string | null; email?: string | null } | null): string {
  for (const text of [user?.displayName, user?.email]) {
    const trimmed = (text ?? '').trim();
    if (trimmed) return String.fromCodePoint(trimmed.codePointAt(0)!).toUpperCase();
  }
  return '?';
}
