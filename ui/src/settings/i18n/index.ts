import type { UiLang } from '../languages';
import { en, type Catalogue } from './en';
import { es } from './es';
import { ja } from './ja';
import { ko } from './ko';
import { vi } from './vi';
import { zhCN } from './zhCN';
import { zhTW } from './zhTW';

export type { Catalogue, MessageKey } from './en';

/** Every interface language's catalogue, by code. */
export const CATALOGUES: Readonly<Record<UiLang, Catalogue>> = {
  'zh-TW': zhTW,
  'zh-CN': zhCN,
  en,
  ja,
  ko,
  es,
  vi,
};
