import { settingsStore, subscribeSettingsField, translate } from '../settings';
import { callHost, inHost } from '../bridge';

/** The tray, overlay-title, file-chooser and crash-dialog texts in one interface language. */
export function trayLabels(lang: string) {
  return {
    show: translate(lang, 'tray.show'),
    overlay: translate(lang, 'tray.overlay'),
    lock: translate(lang, 'tray.lock'),
    quit: translate(lang, 'tray.quit'),
    overlayTitle: translate(lang, 'overlay.windowTitle'),
    fileChooser: {
      title: translate(lang, 'import.chooserTitle'),
      lyricsFiles: translate(lang, 'import.lyricsFiles'),
      allFiles: translate(lang, 'import.allFiles'),
    },
    webProcessDialog: {
      title: translate(lang, 'crash.title'),
      message: translate(lang, 'crash.message'),
      retry: translate(lang, 'crash.retry'),
      quit: translate(lang, 'crash.quit'),
    },
  };
}

/** Sends the labels now and whenever the interface language changes (host only); returns the stop action. */
export function syncTrayLabels(): () => void {
  if (!inHost) return () => undefined;
  const send = (lang: string) => void callHost('tray_set_labels', { labels: trayLabels(lang) }).catch(() => undefined);
  send(settingsStore.getState().uiLang);
  return subscribeSettingsField('uiLang', (record) => send(record.uiLang));
}
