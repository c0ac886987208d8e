import { isUiLang, languageFromSystem, type UiLang } from './languages';

/** Theme names, in the order of the theme picker ("custom" last). */
export const THEME_NAMES = ['strawberry', 'blueberry', 'plain', 'matcha', 'honey', 'milk', 'custom'] as const;

/** A theme name of the settings record. */
export type ThemeName = (typeof THEME_NAMES)[number];

/** A lyric row id: lyric text, translation, romanisation. */
export type RowId = 'orig' | 'tr' | 'rom';

/** One entry of the `rows` list: the row and whether it is shown. */
export type RowEntry = readonly [RowId, boolean];

/** Lyric alignment. */
export type Align = 'center' | 'left';

/** The three colours a user picks for the "custom" theme. */
export interface CustomColours {
  bg: string;
  text: string;
  sung: string;
}

/** The persisted presentation choices and per-song adjustments. */
export interface SettingsRecord {
  theme: ThemeName;
  custom: CustomColours;
  /** Main-window background opacity, percent. */
  alpha: number;
  /** Lyric text size, logical pixels. */
  fontSize: number;
  align: Align;
  rows: readonly RowEntry[];
  ruby: boolean;
  marks: boolean;
  analysisOn: boolean;
  /** Per-song lyric offset in seconds, by song key. */
  offsets: Readonly<Record<string, number>>;
  gloss: UiLang;
  uiLang: UiLang;
  /** Per-song song-language override, by song key. */
  langOverrides: Readonly<Record<string, string>>;
  /** Follow every media player, not only Spotify and Apple Music. */
  followAll: boolean;
  /** The folder of .lrc files looked up by artist and title; empty for ~/.lyrics. */
  lyricsFolder: string;
  /** Taken off every tap when the user times lyrics, milliseconds (0 to 300). */
  reactionMs: number;
}

/** Longest lyrics folder path kept. */
export const LYRICS_FOLDER_LIMIT = 4096;

/** A field's check of a stored value: the value to restore, or undefined to keep the default. */
type FieldValidator<Field extends keyof SettingsRecord> = (stored: unknown) => SettingsRecord[Field] | undefined;

/**
 * Every field of the record once, in stored order, with the check its stored value passes before it is
 * restored. The type is the record's own keys: a field added to `SettingsRecord` and left out here (or one
 * the record lacks) fails the type check, so no field goes unsaved or unrestored.
 */
const FIELD_VALIDATORS: { readonly [Field in keyof SettingsRecord]-?: FieldValidator<Field> } = {
  theme: (v) => ((THEME_NAMES as readonly unknown[]).includes(v) ? (v as ThemeName) : undefined),
  custom: (v) => validCustom(v) ?? undefined,
  alpha: (v) => (isFiniteNumber(v) && v >= 0 && v <= 100 ? v : undefined),
  fontSize: (v) => (isFiniteNumber(v) && v > 0 ? v : undefined),
  align: (v) => (v === 'center' || v === 'left' ? v : undefined),
  rows: (v) => validRows(v) ?? undefined,
  ruby: validFlag,
  marks: validFlag,
  analysisOn: validFlag,
  offsets: (v) => (isPlainObject(v) ? filterValues(v, isFiniteNumber) : undefined),
  gloss: (v) => (isUiLang(v) ? v : undefined),
  uiLang: (v) => (isUiLang(v) ? v : undefined),
  langOverrides: (v) =>
    isPlainObject(v) ? filterValues(v, (code): code is string => typeof code === 'string' && code !== '') : undefined,
  followAll: validFlag,
  lyricsFolder: (v) => (typeof v === 'string' ? v.slice(0, LYRICS_FOLDER_LIMIT) : undefined),
  reactionMs: (v) => (isFiniteNumber(v) && v >= 0 && v <= REACTION_MS_MAX ? v : undefined),
};

/** The field names of the record, in stored order. */
export const SETTINGS_FIELDS = Object.keys(FIELD_VALIDATORS) as readonly (keyof SettingsRecord)[];

/** The reaction allowance of a tap: its default and its largest value, milliseconds. */
export const REACTION_MS_DEFAULT = 150;
export const REACTION_MS_MAX = 300;

/** Local-storage key of the settings record. */
export const SETTINGS_KEY = 'cantora.settings';

/** Version written with the stored record. */
export const SETTINGS_VERSION = 2;

/** The default custom-theme colours. */
export const DEFAULT_CUSTOM: CustomColours = { bg: '#20283A', text: '#F2F4F8', sung: '#7FE0C2' };

/** The default rows: lyric text and translation shown, romanisation hidden. */
export const DEFAULT_ROWS: readonly RowEntry[] = [['orig', true], ['tr', true], ['rom', false]];

/** The default record for a system language tag. */
export function defaultSettings(systemTag: string): SettingsRecord {
  return {
    theme: 'strawberry',
    custom: { ...DEFAULT_CUSTOM },
    alpha: 88,
    fontSize: 34,
    align: 'center',
    rows: DEFAULT_ROWS.map(([id, shown]) => [id, shown] as const),
    ruby: true,
    marks: true,
    analysisOn: true,
    offsets: {},
    gloss: languageFromSystem(systemTag, 'zh-TW'),
    uiLang: languageFromSystem(systemTag, 'en'),
    langOverrides: {},
    followAll: false,
    lyricsFolder: '',
    reactionMs: REACTION_MS_DEFAULT,
  };
}

/** Picks only the record's fields (drops store actions) in stored order. */
export function pickSettings(source: SettingsRecord): SettingsRecord {
  const out: Record<string, unknown> = {};
  for (const field of SETTINGS_FIELDS) out[field] = source[field];
  return out as unknown as SettingsRecord;
}

/**
 * Brings a record stored under an older version up to date: below 2 the rows, readings,
 * marks and analysis switch go back to their defaults; newer versions are kept as they are.
 */
export function migrateStored(state: unknown, version: number): unknown {
  if (version >= SETTINGS_VERSION || !isPlainObject(state)) return state;
  return {
    ...state,
    rows: DEFAULT_ROWS.map(([id, shown]) => [id, shown]),
    ruby: true,
    marks: true,
    analysisOn: true,
  };
}

/**
 * The stored fields that hold valid values; a value outside its field's domain is left
 * out so that the field keeps its default.
 */
export function validStoredFields(state: unknown): Partial<SettingsRecord> {
  if (!isPlainObject(state)) return {};
  const out: Partial<Record<keyof SettingsRecord, unknown>> = {};
  for (const field of SETTINGS_FIELDS) {
    const value = FIELD_VALIDATORS[field](state[field]);
    if (value !== undefined) out[field] = value;
  }
  return out as Partial<SettingsRecord>;
}

/** Rounds an offset to hundredths, halves towards positive infinity (1.005 gives 1.01). */
export function roundOffset(seconds: number): number {
  // toPrecision drops binary noise so that decimal halves such as 1.005 round up.
  const hundredths = Math.round(Number((seconds * 100).toPrecision(12)));
  return hundredths / 100 || 0;
}

const HEX_COLOUR = /^#(?:[0-9a-fA-F]{3}|[0-9a-fA-F]{6})$/;

/** True for "#" followed by three or six hexadecimal digits. */
export function isHexColour(value: unknown): value is string {
  return typeof value === 'string' && HEX_COLOUR.test(value);
}

function validCustom(value: unknown): CustomColours | null {
  if (!isPlainObject(value)) return null;
  const v = value as Record<string, unknown>;
  return {
    bg: isHexColour(v.bg) ? v.bg : DEFAULT_CUSTOM.bg,
    text: isHexColour(v.text) ? v.text : DEFAULT_CUSTOM.text,
    sung: isHexColour(v.sung) ? v.sung : DEFAULT_CUSTOM.sung,
  };
}

function validRows(value: unknown): RowEntry[] | null {
  if (!Array.isArray(value) || value.length !== 3) return null;
  const seen = new Set<string>();
  const rows: RowEntry[] = [];
  for (const entry of value) {
    if (!Array.isArray(entry) || entry.length !== 2) return null;
    const [id, shown] = entry;
    if ((id !== 'orig' && id !== 'tr' && id !== 'rom') || typeof shown !== 'boolean' || seen.has(id)) return null;
    seen.add(id);
    rows.push([id, shown]);
  }
  return rows;
}

function validFlag(value: unknown): boolean | undefined {
  return typeof value === 'boolean' ? value : undefined;
}

function filterValues<T>(map: object, keep: (v: unknown) => v is T): Record<string, T> {
  const out: Record<string, T> = {};
  for (const [key, value] of Object.entries(map)) if (keep(value)) out[key] = value;
  return out;
}

function isFiniteNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
