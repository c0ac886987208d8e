import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useLyricsStore } from '../lyrics';
import { useSettings, useT } from '../settings';
import { useTip, TipStore } from './instances';
import type { Notify } from './notify';
import { cardChoices } from './cards';
import { SaveSection } from './SaveSection';
import { placeTip, TIP_WIDTH, type Tip } from './tipStore';
import './study.css';

/** The word tip over the main window's stage: what the token means, and, once pinned, where to save it. */
export function TipView({ notify }: { notify: Notify }) {
  const tip = useTip((s) => s.tip);
  const pinned = tip?.pinned === true;
  useEffect(() => {
    if (!pinned) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' || event.key === 'Esc') TipStore.getState().close();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [pinned]);
  return tip ? <TipPanel tip={tip} notify={notify} /> : null;
}

function TipPanel({ tip, notify }: { tip: Tip; notify: Notify }) {
  const t = useT();
  const uiLang = useSettings((s) => s.uiLang);
  const lang = useLyricsStore((s) => s.lang);
  const panel = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);

  useLayoutEffect(() => {
    const el = panel.current;
    if (!el) return;
    const frame = (el.offsetParent as HTMLElement | null) ?? document.documentElement;
    setPlace(
      placeTip(tip.rect, { width: el.offsetWidth || TIP_WIDTH, height: el.offsetHeight }, {
        width: frame.clientWidth,
        height: frame.clientHeight,
      }),
    );
  }, [tip, uiLang]);

  const { tok, spans } = tip;
  const style = place ? { left: place.left, top: place.top } : { visibility: 'hidden' as const };
  return (
    <div
      ref={panel}
      // A new token starts the fade again.
      key={`${tok.s}:${tok.t}`}
      className={tip.pinned ? 'tip pinned' : 'tip'}
      style={{ ...style, width: TIP_WIDTH }}
      role={tip.pinned ? 'dialog' : 'tooltip'}
      data-testid="tip"
    >
      <div className="tip-head" lang={lang}>
        <span className="tip-surface">{tok.t}</span>
        {tok.r && <span className="tip-reading">{tok.r}</span>}
        {tok.pos && <span className="chip chip-pos">{tok.pos}</span>}
      </div>
      {tok.g && <div className="tip-meaning">{tok.g}</div>}
      {tok.lm && tok.lm !== tok.t && (
        <div className="tip-lemma">
          {t('tip.lemma', { lemma: tok.lm })}
          {tok.lr && `（${tok.lr}）`}
        </div>
      )}
      {spans.map((span, i) => (
        <div key={i} className="tip-span">
          <div>
            <span className={span.k === 'g' ? 'chip chip-grammar' : 'chip chip-phrase'}>
              {t(span.k === 'g' ? 'tip.grammar' : 'tip.phrase')}
            </span>{' '}
            <b lang={lang}>{span.label}</b> {span.g}
          </div>
          {span.n && <div className="tip-note">{span.n}</div>}
        </div>
      ))}
      {tip.pinned ? (
        <SaveSection tip={tip} notify={notify} />
      ) : (
        <div className="tip-hint">{t(cardChoices(tok, spans, tip.line).length > 0 ? 'tip.pinHint' : 'tip.noMeaning')}</div>
      )}
    </div>
  );
}
