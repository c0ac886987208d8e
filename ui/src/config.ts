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

export const APP_VERSION = '0.2.4';
