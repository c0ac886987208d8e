import { localeTag } from './languages';
import { settingsStore, type SettingsStore } from './store';

/**
 * Keeps the document root's lang attribute on the interface language's locale tag, which
 * also picks the interface font; returns a stop action.
 */
export function followDocumentLanguage(
  store: SettingsStore = settingsStore,
  root: HTMLElement = document.documentElement,
): () => void {
  root.setAttribute('lang', localeTag(store.getState().uiLang));
  return store.subscribe((state, previous) => {
    if (state.uiLang !== previous.uiLang) root.setAttribute('lang', localeTag(state.uiLang));
  });
}
