import { paletteFor, paletteVariables } from './palette';
import type { SettingsRecord } from './record';
import { settingsStore, type SettingsStore } from './store';

type DisplayInputs = Pick<SettingsRecord, 'theme' | 'custom' | 'alpha' | 'fontSize' | 'align' | 'rows'>;

/**
 * Every style variable of a window root for these settings: the palette's, "--a-alpha",
 * "--fs", "--align" and the row positions "--o-orig", "--o-tr", "--o-rom".
 */
export function displayVariables(settings: DisplayInputs): Record<string, string> {
  const vars = paletteVariables(paletteFor(settings.theme, settings.custom));
  vars['--a-alpha'] = String(settings.alpha / 100);
  vars['--fs'] = `${settings.fontSize}px`;
  vars['--align'] = settings.align;
  settings.rows.forEach(([id], index) => {
    vars[`--o-${id}`] = String(index);
  });
  return vars;
}

/** The flag classes of these settings: "hide-<row>", "no-ruby", "no-marks", plus "analyzing". */
export function displayClasses(
  settings: Pick<SettingsRecord, 'rows' | 'ruby' | 'marks'>,
  analyzing = false,
): string[] {
  const classes = settings.rows.filter(([, shown]) => !shown).map(([id]) => `hide-${id}`);
  if (!settings.ruby) classes.push('no-ruby');
  if (!settings.marks) classes.push('no-marks');
  if (analyzing) classes.push('analyzing');
  return classes;
}

/** Every class displayClasses can produce; the ones followRootStyle manages. */
export const DISPLAY_CLASSES = ['hide-orig', 'hide-tr', 'hide-rom', 'no-ruby', 'no-marks'] as const;

/** Writes the display variables and flag classes of a record onto an element. */
export function applyDisplayStyle(element: HTMLElement, settings: SettingsRecord): void {
  for (const [name, value] of Object.entries(displayVariables(settings))) {
    element.style.setProperty(name, value);
  }
  const wanted = new Set(displayClasses(settings));
  for (const flag of DISPLAY_CLASSES) element.classList.toggle(flag, wanted.has(flag));
}

/**
 * Keeps an element (the document root by default) carrying the settings' variables and
 * flag classes, now and after every change; returns a stop action.
 */
export function followRootStyle(
  element: HTMLElement = document.documentElement,
  store: SettingsStore = settingsStore,
): () => void {
  applyDisplayStyle(element, store.getState());
  return store.subscribe((state) => applyDisplayStyle(element, state));
}
