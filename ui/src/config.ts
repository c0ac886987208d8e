/** Build settings, filled in by Vite's `define` from config/settings.json (with environment overrides). */
declare const __CANTORA_SETTINGS__: Record<string, string>;

const settings: Record<string, string> =
  typeof __CANTORA_SETTINGS__ === 'undefined' ? {} : __CANTORA_SETTINGS__;

function setting(key: string, fallback = ''): string {
  return settings[key] ?? fallback;
}

export const buildSettings = {
  serviceUrl: setting('serviceUrl', 'http://127.0.0.1:8787'),
  lrclibUrl: setting('lrclibUrl', 'https://lrclib.net/api'),
  googleClientId: setting('googleClientId'),
  googleAuthUrl: setting('googleAuthUrl'),
  googleTokenUrl: setting('googleTokenUrl'),
  sentryDsn: setting('sentryDsn'),
  updatePubkey: setting('updatePubkey'),
  makerUrl: setting('makerUrl'),
  linkAppStore: setting('linkAppStore'),
  linkGooglePlay: setting('linkGooglePlay'),
  linkCantoraSite: setting('linkCantoraSite'),
  linkSite: setting('linkSite'),
} as const;

/** Facts the host knows too, filled in by Vite's `define` from config/manifest.json and config/shared.json. */
export interface SharedFacts {
  version: string;
  demoSong: {
    source: 'demo';
    trackId: string;
    title: string;
    artist: string;
    album: string;
    durationSeconds: number;
    seekLimitSeconds: number;
  };
  /** Bounds on one lyrics text, the host's own files and the document's imports and library records alike. */
  lyricsLimits: { maxBytes: number; maxLines: number };
  ipc: {
    commands: string[];
    facilities: string[];
    events: Record<'nowPlaying' | 'overlay' | 'moved' | 'deepLink' | 'updateProgress', { name: string; fields: string[] }>;
    payloads: Record<'report' | 'track', string[]>;
  };
}
declare const __CANTORA_FACTS__: SharedFacts;

export const sharedFacts: SharedFacts = __CANTORA_FACTS__;

export const APP_VERSION = sharedFacts.version;
