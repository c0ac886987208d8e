/** Red, green and blue channels, each 0 to 255. */
export type Rgb = readonly [number, number, number];

const HEX_DIGITS = /^(?:[0-9a-fA-F]{3}|[0-9a-fA-F]{6})$/;

/** Reads "#rgb" or "#rrggbb" (the "#" optional) into three channels; null when it is not hex. */
export function parseHexColour(text: string): Rgb | null {
  let digits = text.startsWith('#') ? text.slice(1) : text;
  if (!HEX_DIGITS.test(digits)) return null;
  if (digits.length === 3) digits = [...digits].map((d) => d + d).join('');
  return [0, 2, 4].map((i) => parseInt(digits.slice(i, i + 2), 16)) as unknown as Rgb;
}

// Unreadable colours count as black so that the arithmetic below always yields a colour.
function channels(hex: string): Rgb {
  return parseHexColour(hex) ?? [0, 0, 0];
}

/** WCAG relative luminance of a hex colour, 0 (black) to 1 (white). */
export function relativeLuminance(hex: string): number {
  const [r, g, b] = channels(hex).map((c) => {
    const v = c / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

/** The colour a fraction t of the way from a to b, as lower-case "#rrggbb" (halves round up). */
export function mixColours(a: string, b: string, t: number): string {
  const from = channels(a);
  const to = channels(b);
  return (
    '#' +
    from
      .map((c, i) => Math.round(c + (to[i] - c) * t))
      .map((c) => Math.min(255, Math.max(0, c)).toString(16).padStart(2, '0'))
      .join('')
  );
}

/** "rgba(r,g,b,alpha)" without blanks, alpha in its shortest decimal form. */
export function withAlpha(hex: string, alpha: number): string {
  return `rgba(${channels(hex).join(',')},${String(alpha)})`;
}
