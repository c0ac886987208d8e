import type { ReactNode } from 'react';
import { songFontFamily } from '../lyrics';
import './PlainView.css';

/** Unsynced lyrics as selectable text, with a hint that only synced lyrics sing along. */
export function PlainView({ lines, lang, hint, children }: { lines: readonly string[]; lang: string; hint: string; children?: ReactNode }) {
  return (
    <div className="plain" data-testid="plain-view">
      <p className="plain-hint">{hint}</p>
      {children && <div className="plain-actions">{children}</div>}
      <div lang={lang} style={{ ['--song-font' as string]: songFontFamily(lang) }}>
        {lines.map((line, i) => (
          <p key={i} className="plain-line">
            {line}
          </p>
        ))}
      </div>
    </div>
  );
}
