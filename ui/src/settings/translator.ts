import { createElement, Fragment, useMemo, type ReactNode } from 'react';
import { CATALOGUES } from './i18n';
import type { UiLang } from './languages';
import { useSettings } from './store';
import { lookupText, translateWith, type CatalogueSet, type KeyLike, type MessageValues } from './translate';

/** A translator bound to one interface language, as views use it. */
export interface Translator {
  (key: KeyLike, values?: MessageValues): string;
  /** The language this translator is bound to. */
  readonly lang: UiLang;
  /** The text as pieces, each placeholder named in parts replaced by that view element. */
  rich(key: KeyLike, parts: Readonly<Record<string, ReactNode>>): ReactNode[];
}

const PLACEHOLDER = /\{([A-Za-z0-9_]+)\}/g;

/** Cuts a text at its placeholders, putting the given part in place of each named one. */
export function richPieces(text: string, parts: Readonly<Record<string, ReactNode>>): ReactNode[] {
  const pieces: ReactNode[] = [];
  let last = 0;
  let pending = '';
  for (const match of text.matchAll(PLACEHOLDER)) {
    const name = match[1];
    const at = match.index ?? 0;
    pending += text.slice(last, at);
    last = at + match[0].length;
    if (Object.hasOwn(parts, name)) {
      if (pending) pieces.push(pending);
      pending = '';
      // Keyed so the list renders without React's missing-key warning.
      pieces.push(createElement(Fragment, { key: `${name}:${pieces.length}` }, parts[name]));
    } else {
      pending += match[0];
    }
  }
  pending += text.slice(last);
  if (pending) pieces.push(pending);
  return pieces;
}

/** A translator for one language (over the given catalogues, the built-in ones by default). */
export function makeTranslator(lang: UiLang, catalogues: CatalogueSet = CATALOGUES): Translator {
  const tr = ((key: KeyLike, values?: MessageValues) => translateWith(catalogues, lang, key, values)) as Translator;
  Object.defineProperty(tr, 'lang', { value: lang, enumerable: true });
  tr.rich = (key, parts) => richPieces(lookupText(catalogues, lang, key) ?? key, parts);
  return tr;
}

/** React hook: the translator of the current interface language, replaced when it changes. */
export function useT(): Translator {
  const lang = useSettings((s) => s.uiLang);
  return useMemo(() => makeTranslator(lang), [lang]);
}
