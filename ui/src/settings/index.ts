// Settings record, palettes and localisation: the one import point for other folders.

// Settings record and store
export {
  /** Theme names in picker order, "custom" last. */
  THEME_NAMES,
  /** The record's field names in stored order. */
  SETTINGS_FIELDS,
  /** Local-storage key of the record ("cantora.settings"). */
  SETTINGS_KEY,
  LYRICS_FOLDER_LIMIT,
  REACTION_MS_DEFAULT,
  REACTION_MS_MAX,
  /** Version stored with the record (2). */
  SETTINGS_VERSION,
  /** Default custom-theme colours. */
  DEFAULT_CUSTOM,
  /** Default lyric rows and their visibility. */
  DEFAULT_ROWS,
  /** The default record for a system language tag. */
  defaultSettings,
  /** Migrates a stored state of an older version. */
  migrateStored,
  /** The stored fields that hold valid values (invalid ones fall back to defaults). */
  validStoredFields,
  /** Rounds an offset to 0.01 s, halves towards +∞. */
  roundOffset,
  /** True for "#rgb" / "#rrggbb". */
  isHexColour,
} from './record';
export { songOffset } from './offset';
export type { SettingsRecord, ThemeName, RowId, RowEntry, Align, CustomColours } from './record';
export {
  /** Creates a settings store over a given storage (tests, tools). */
  createSettingsStore,
  /** The window's settings store (zustand vanilla, persisted under "cantora.settings"). */
  settingsStore,
  /** The current record without the store's operations. */
  getSettings,
  /** `set`: replaces the given top-level fields. */
  setSettings,
  /** `setLangOverride`: stores or removes a song's language override. */
  setLangOverride,
  /** `setOffset`: stores or removes a song's lyric offset. */
  setOffset,
  /** `reload`: re-reads the stored record. */
  reloadSettings,
  /** Subscribes to one field; the listener gets the new and previous record. */
  subscribeSettingsField,
  /** Subscribes to every change with the new and previous record. */
  subscribeSettings,
  /** React hook selecting one value of the settings. */
  useSettings,
} from './store';
export type { SettingsActions, SettingsState, SettingsStore, SettingsStoreOptions } from './store';
export type { StringStorage } from './storage';
export {
  /** A persist storage over string storage that never throws (the settings record's format). */
  safeJsonStorage,
  /** The window's local storage, or null. */
  browserLocalStorage,
} from './storage';

// Colours and palettes
export {
  /** "#rgb" or "#rrggbb" to three channels (null when not hex). */
  parseHexColour,
  /** WCAG relative luminance, 0 to 1. */
  relativeLuminance,
  /** Mixes two hex colours by a fraction, lower-case "#rrggbb". */
  mixColours,
  /** "rgba(r,g,b,a)" of a hex colour. */
  withAlpha,
} from './colour';
export type { Rgb } from './colour';
export {
  /** The six fixed themes in picker order. */
  FIXED_THEMES,
  /** The fixed themes' palettes. */
  THEME_PALETTES,
  /** The palette derived from the custom colours. */
  customPalette,
  /** The palette of a theme. */
  paletteFor,
  /** Text colour on accent-coloured buttons. */
  onAccentColour,
  /** A palette's style variables, "--a-on-accent" included. */
  paletteVariables,
} from './palette';
export type { Palette, FixedTheme } from './palette';
export {
  /** All root variables of a record: palette, "--a-alpha", "--fs", "--align", "--o-*". */
  displayVariables,
  /** Flag classes: "hide-<row>", "no-ruby", "no-marks", "analyzing". */
  displayClasses,
  /** The classes followRootStyle manages. */
  DISPLAY_CLASSES,
  /** Writes a record's variables and flag classes onto an element. */
  applyDisplayStyle,
  /** Keeps an element (the root by default) styled from the settings; returns stop. */
  followRootStyle,
} from './display';

// Languages and localisation
export {
  /** Interface-language codes in picker order. */
  UI_LANGS,
  /** The interface-language table (own names, locale tags, fallbacks). */
  INTERFACE_LANGUAGES,
  /** True for one of the seven codes. */
  isUiLang,
  /** The locale tag of an interface language. */
  localeTag,
  /** The fallback chain of an interface language. */
  fallbackChain,
  /** The own name of an interface language. */
  languageOwnName,
  /** Maps a system language tag to an interface language. */
  languageFromSystem,
  /** The web view's preferred language tag. */
  systemLanguageTag,
} from './languages';
export type { UiLang, InterfaceLanguage } from './languages';
export {
  /** Every language's catalogue, by code. */
  CATALOGUES,
} from './i18n';
export type { Catalogue, MessageKey } from './i18n';
export {
  /** The text of a key in a language, with fallbacks and placeholders. */
  translate,
  /** `translate` in the current interface language. */
  t,
  /** `translate` over other catalogues. */
  translateWith,
  /** The raw text of a key along the fallback chain, or null. */
  lookupText,
  /** Fills known placeholders of a text. */
  fillPlaceholders,
  /** The placeholder names of a text. */
  placeholderNames,
} from './translate';
export type { MessageValues, KeyLike, CatalogueSet } from './translate';
export {
  /** React hook: the view translator of the current interface language (with `lang`, `rich`). */
  useT,
  /** A translator bound to one language. */
  makeTranslator,
  /** Cuts a text at placeholders, putting view elements in their place. */
  richPieces,
} from './translator';
export type { Translator } from './translator';
export {
  /** A number in the locale's format. */
  formatNumber,
  /** Non-empty parts joined for the language (no blank in Chinese and Japanese). */
  joinParts,
  /** A conjunction list in the locale, blanks between Latin and ideographs. */
  formatList,
  /** Month and day in the locale's numeric form. */
  formatMonthDay,
  /** A file size in kilobytes in the locale's unit form. */
  formatFileSize,
  /** Blanks between ASCII letters/digits and CJK ideographs. */
  spaceLatinAndHan,
} from './format';
export {
  /** Keeps the document's lang attribute on the interface language; returns stop. */
  followDocumentLanguage,
} from './documentLanguage';
