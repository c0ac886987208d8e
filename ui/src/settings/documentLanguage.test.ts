import { describe, expect, it } from 'vitest';
import { createSettingsStore, followDocumentLanguage, followRootStyle, type StringStorage } from '.';

const emptyStorage = (): StringStorage => ({ getItem: () => null, setItem: () => {} });

describe('following the settings on the document root', () => {
  it('keeps the lang attribute on the interface language until stopped', () => {
    const store = createSettingsStore({ storage: emptyStorage, systemLanguage: 'zh-TW' });
    const root = document.createElement('html');
    const stop = followDocumentLanguage(store, root);
    expect(root.getAttribute('lang')).toBe('zh-Hant-TW');
    store.getState().set({ uiLang: 'ko' });
    expect(root.getAttribute('lang')).toBe('ko');
    store.getState().set({ uiLang: 'zh-CN' });
    expect(root.getAttribute('lang')).toBe('zh-Hans-CN');
    stop();
    store.getState().set({ uiLang: 'en' });
    expect(root.getAttribute('lang')).toBe('zh-Hans-CN');
  });

  it('keeps the palette variables and flag classes on an element', () => {
    const store = createSettingsStore({ storage: emptyStorage, systemLanguage: 'en' });
    const root = document.createElement('div');
    root.classList.add('browser');
    const stop = followRootStyle(root, store);
    expect(root.style.getPropertyValue('--a-bg-rgb')).toBe('26 20 23');
    expect(root.style.getPropertyValue('--fs')).toBe('34px');
    expect([...root.classList]).toEqual(['browser', 'hide-rom']);

    store.getState().set({ theme: 'milk', ruby: false, rows: [['tr', true], ['orig', true], ['rom', true]] });
    expect(root.style.getPropertyValue('--a-on-accent')).toBe('#FFFFFF');
    expect(root.style.getPropertyValue('--o-tr')).toBe('0');
    expect([...root.classList]).toEqual(['browser', 'no-ruby']);
    stop();
  });
});
