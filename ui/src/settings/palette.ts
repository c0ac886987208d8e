import { mixColours, parseHexColour, relativeLuminance, withAlpha } from './colour';
import { DEFAULT_CUSTOM, type CustomColours, type ThemeName } from './record';

/** The named colours every view paints with. */
export interface Palette {
  dark: boolean;
  bg: string;
  panel: string;
  text: string;
  muted: string;
  unsung: string;
  sung: string;
  /** The sung colour on the overlay's black backing. */
  sungOnBlack: string;
  accent: string;
  line: string;
}

/** The six fixed themes, in picker order. */
export const FIXED_THEMES = ['strawberry', 'blueberry', 'plain', 'matcha', 'honey', 'milk'] as const;

/** A theme with a fixed palette. */
export type FixedTheme = (typeof FIXED_THEMES)[number];

/**
 * The palettes of the fixed themes. On the light backgrounds the unsung text is stronger than on the
 * dark ones, so that lines still to come stay readable (3:1 against the background) while dimmed.
 */
export const THEME_PALETTES: Readonly<Record<FixedTheme, Palette>> = {
  strawberry: {
    dark: true, bg: '#1A1417', panel: '#241B20', text: '#F7EEF1', muted: '#BBA9B0',
    unsung: 'rgba(247,238,241,.42)', sung: '#FF7C95', sungOnBlack: '#FF7C95', accent: '#FF7C95',
    line: 'rgba(247,238,241,.11)',
  },
  blueberry: {
    dark: true, bg: '#11152A', panel: '#1A2038', text: '#EDF0FF', muted: '#A6ADCD',
    unsung: 'rgba(237,240,255,.40)', sung: '#93AAFF', sungOnBlack: '#93AAFF', accent: '#93AAFF',
    line: 'rgba(237,240,255,.11)',
  },
  plain: {
    dark: true, bg: '#111113', panel: '#1B1B1F', text: '#F4F4F5', muted: '#A1A1AA',
    unsung: 'rgba(244,244,245,.36)', sung: '#FFFFFF', sungOnBlack: '#FFFFFF', accent: '#E8A14C',
    line: 'rgba(244,244,245,.10)',
  },
  matcha: {
    dark: false, bg: '#E9F0E3', panel: '#F7FAF3', text: '#1C2917', muted: '#53634C',
    unsung: 'rgba(28,41,23,.60)', sung: '#397A27', sungOnBlack: '#9BD67F', accent: '#397A27',
    line: 'rgba(28,41,23,.11)',
  },
  honey: {
    dark: false, bg: '#FBF0D2', panel: '#FFFAEA', text: '#2A1F10', muted: '#6B5838',
    unsung: 'rgba(42,31,16,.60)', sung: '#B35C00', sungOnBlack: '#FFB547', accent: '#B35C00',
    line: 'rgba(42,31,16,.11)',
  },
  milk: {
    dark: false, bg: '#F5F5F7', panel: '#FFFFFF', text: '#18181B', muted: '#5F5F69',
    unsung: 'rgba(24,24,27,.60)', sung: '#CF3457', sungOnBlack: '#FF7C95', accent: '#CF3457',
    line: 'rgba(24,24,27,.10)',
  },
};

/** Alpha of the unsung text on light backgrounds. */
export const LIGHT_UNSUNG_ALPHA = 0.6;

/** Opacity of the lines not reached yet: dimmer on dark backgrounds, where light text carries further. */
export function upcomingLineOpacity(palette: Pick<Palette, 'dark'>): number {
  return palette.dark ? 0.42 : 0.88;
}

/** Derives a whole palette from the three custom colours. */
export function customPalette(custom: CustomColours): Palette {
  const dark = relativeLuminance(custom.bg) < 0.3;
  return {
    dark,
    bg: custom.bg,
    panel: mixColours(custom.bg, custom.text, dark ? 0.07 : 0.03),
    text: custom.text,
    muted: withAlpha(custom.text, 0.66),
    unsung: withAlpha(custom.text, dark ? 0.4 : LIGHT_UNSUNG_ALPHA),
    sung: custom.sung,
    sungOnBlack: custom.sung,
    accent: custom.sung,
    line: withAlpha(custom.text, 0.11),
  };
}

/** The palette of a theme: its table row, or the palette derived from the custom colours. */
export function paletteFor(theme: ThemeName | string, custom: CustomColours = DEFAULT_CUSTOM): Palette {
  if (theme === 'custom') return customPalette(custom);
  return THEME_PALETTES[theme as FixedTheme] ?? THEME_PALETTES.strawberry;
}

/** Text colour for accent-coloured buttons: near-black on light accents, white on dark ones. */
export function onAccentColour(accent: string): string {
  return relativeLuminance(accent) > 0.3 ? '#151215' : '#FFFFFF';
}

/** The style variables of a palette ("--a-bg-rgb", "--a-panel", …, "--a-on-accent"). */
export function paletteVariables(palette: Palette): Record<string, string> {
  return {
    '--a-bg-rgb': (parseHexColour(palette.bg) ?? [0, 0, 0]).join(' '),
    '--a-panel': palette.panel,
    '--a-text': palette.text,
    '--a-muted': palette.muted,
    '--a-unsung': palette.unsung,
    '--a-sung': palette.sung,
    '--a-accent': palette.accent,
    '--a-line': palette.line,
    '--a-on-accent': onAccentColour(palette.accent),
    '--a-upcoming': String(upcomingLineOpacity(palette)),
    '--a-scheme': palette.dark ? 'dark' : 'light',
  };
}
