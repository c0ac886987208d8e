import { describe, expect, it } from 'vitest';
import {
  DEFAULT_CUSTOM, FIXED_THEMES, THEME_PALETTES, displayClasses, displayVariables, mixColours,
  paletteFor, paletteVariables, parseHexColour, relativeLuminance, withAlpha, DEFAULT_ROWS, type Palette,
} from '.';

describe('colour arithmetic', () => {
  it.each([
    ['#abc', [170, 187, 204]],
    ['#ABC', [170, 187, 204]],
    ['#1A1417', [26, 20, 23]],
    ['ffffff', [255, 255, 255]],
    ['#12', null],
    ['#gggggg', null],
    ['', null],
  ])('parseHexColour(%j) is %j', (text, expected) => {
    expect(parseHexColour(text)).toEqual(expected);
  });

  it.each([
    ['#000000', 0],
    ['#FFFFFF', 1],
    ['#20283A', 0.021],
    ['#808080', 0.216],
  ])('relativeLuminance(%s) is about %d', (hex, expected) => {
    expect(relativeLuminance(hex)).toBeCloseTo(expected, 3);
  });

  it.each([
    ['#20283A', '#F2F4F8', 0.07, '#2f3647'],
    ['#000000', '#ffffff', 0.5, '#808080'],
    ['#000000', '#010101', 0.5, '#010101'],
    ['#FFFFFF', '#000000', 0, '#ffffff'],
    ['#abc', '#abc', 1, '#aabbcc'],
  ])('mixColours(%s, %s, %d) is %s', (a, b, t, expected) => {
    expect(mixColours(a, b, t)).toBe(expected);
  });

  it.each([
    ['#F2F4F8', 0.66, 'rgba(242,244,248,0.66)'],
    ['#F2F4F8', 0.4, 'rgba(242,244,248,0.4)'],
    ['#F2F4F8', 0.11, 'rgba(242,244,248,0.11)'],
    ['#000', 1, 'rgba(0,0,0,1)'],
  ])('withAlpha(%s, %d) is %s', (hex, alpha, expected) => {
    expect(withAlpha(hex, alpha)).toBe(expected);
  });
});

describe('palettes', () => {
  it('derives the default custom palette', () => {
    expect(paletteFor('custom', DEFAULT_CUSTOM)).toEqual({
      dark: true,
      bg: '#20283A',
      panel: '#2f3647',
      text: '#F2F4F8',
      muted: 'rgba(242,244,248,0.66)',
      unsung: 'rgba(242,244,248,0.4)',
      sung: '#7FE0C2',
      sungOnBlack: '#7FE0C2',
      accent: '#7FE0C2',
      line: 'rgba(242,244,248,0.11)',
    });
  });

  it('treats a white custom background as light and mixes the panel by 0.03', () => {
    const palette = paletteFor('custom', { bg: '#FFFFFF', text: '#000000', sung: '#CF3457' });
    expect(palette.dark).toBe(false);
    expect(palette.panel).toBe(mixColours('#FFFFFF', '#000000', 0.03));
    expect(palette.panel).toBe('#f7f7f7');
  });

  it('still counts mid grey as dark', () => {
    expect(paletteFor('custom', { bg: '#808080', text: '#FFFFFF', sung: '#FFFFFF' }).dark).toBe(true);
  });

  it('reads a three-digit custom colour', () => {
    const vars = paletteVariables(paletteFor('custom', { bg: '#abc', text: '#000', sung: '#fff' }));
    expect(vars['--a-bg-rgb']).toBe('170 187 204');
  });

  it('gives the fixed themes their table rows, in picker order', () => {
    expect(FIXED_THEMES).toEqual(['strawberry', 'blueberry', 'plain', 'matcha', 'honey', 'milk']);
    expect(paletteFor('plain', DEFAULT_CUSTOM)).toBe(THEME_PALETTES.plain);
    expect(THEME_PALETTES.milk.sungOnBlack).toBe('#FF7C95');
  });

  it.each([
    ['strawberry', '#151215'],
    ['blueberry', '#151215'],
    ['plain', '#151215'],
    ['custom', '#151215'],
    ['matcha', '#FFFFFF'],
    ['honey', '#FFFFFF'],
    ['milk', '#FFFFFF'],
  ])('--a-on-accent of %s is %s', (theme, expected) => {
    expect(paletteVariables(paletteFor(theme, DEFAULT_CUSTOM))['--a-on-accent']).toBe(expected);
  });

  it('writes the palette variables', () => {
    expect(paletteVariables(THEME_PALETTES.strawberry)).toEqual({
      '--a-bg-rgb': '26 20 23',
      '--a-panel': '#241B20',
      '--a-text': '#F7EEF1',
      '--a-muted': '#BBA9B0',
      '--a-unsung': 'rgba(247,238,241,.42)',
      '--a-sung': '#FF7C95',
      '--a-accent': '#FF7C95',
      '--a-line': 'rgba(247,238,241,.11)',
      '--a-on-accent': '#151215',
      '--a-upcoming': '0.42',
      '--a-scheme': 'dark',
    });
  });

  /** The colour a line not reached yet shows: the unsung colour, dimmed by the line's opacity, over the background. */
  function upcomingContrast(palette: Palette): number {
    const [r, g, b, alpha] = palette.unsung.match(/[\d.]+/g)!.map(Number);
    const shown = alpha * Number(paletteVariables(palette)['--a-upcoming']);
    const bg = parseHexColour(palette.bg)!;
    const hex = [r, g, b].map((c, i) => Math.round(c * shown + bg[i] * (1 - shown)).toString(16).padStart(2, '0')).join('');
    const [light, dark] = [relativeLuminance(`#${hex}`), relativeLuminance(palette.bg)].sort((x, y) => y - x);
    return (light + 0.05) / (dark + 0.05);
  }

  it.each(['matcha', 'honey', 'milk'] as const)('keeps lines still to come at 3:1 or more against the %s background', (theme) => {
    expect(upcomingContrast(THEME_PALETTES[theme])).toBeGreaterThanOrEqual(3);
  });
});

describe('root variables and flag classes', () => {
  const base = {
    theme: 'strawberry' as const, custom: DEFAULT_CUSTOM, alpha: 88, fontSize: 34, align: 'center' as const,
    rows: DEFAULT_ROWS, ruby: true, marks: true,
  };

  it('orders the rows and hides the switched-off ones', () => {
    const settings = { ...base, rows: [['tr', true], ['orig', true], ['rom', false]] as const };
    const vars = displayVariables(settings);
    expect([vars['--o-tr'], vars['--o-orig'], vars['--o-rom']]).toEqual(['0', '1', '2']);
    expect(displayClasses(settings)).toEqual(['hide-rom']);
  });

  it('carries opacity, size and alignment', () => {
    const vars = displayVariables({ ...base, alpha: 35, fontSize: 40, align: 'left' });
    expect([vars['--a-alpha'], vars['--fs'], vars['--align']]).toEqual(['0.35', '40px', 'left']);
  });

  it('flags readings, marks and a running analysis', () => {
    expect(displayClasses({ ...base, ruby: false, marks: false }, true)).toEqual(['hide-rom', 'no-ruby', 'no-marks', 'analyzing']);
    expect(displayClasses(base)).toEqual(['hide-rom']);
  });
});
