import './SyncView.css';
import { useEffect, useRef, type KeyboardEvent } from 'react';
import { allStamped, lrcTime, songFontFamily, syncStore, useLyricsStore, useSync, type TapDraft } from '../lyrics';
import { playerStore } from '../player';
import { REACTION_MS_MAX, settingsStore, useSettings, useT } from '../settings';
import { showToast } from './toast';

/** Puts the keys back on the list after a button, so Space stamps again instead of pressing the button. */
function refocus(list: HTMLElement | null) {
  list?.focus({ preventScroll: true });
}

function WriteStep() {
  const t = useT();
  const text = useSync((s) => s.text);
  const lang = useLyricsStore((s) => s.lang);
  const onKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      syncStore.getState().askLeave();
    }
  };
  return (
    <div className="sync-write">
      <h2 className="sync-title">{t('sync.writeTitle')}</h2>
      <p className="sync-hint">{t('sync.writeHint')}</p>
      <textarea
        className="sync-text"
        lang={lang}
        value={text}
        placeholder={t('sync.writePlaceholder')}
        aria-label={t('sync.writeTitle')}
        onChange={(event) => syncStore.getState().setText(event.target.value)}
        onKeyDown={onKey}
        autoFocus
        data-testid="sync-text"
      />
      <div className="sync-actions">
        <button type="button" className="btn btn-outline" onClick={() => syncStore.getState().askLeave()}>
          {t('sync.leave')}
        </button>
        <button
          type="button"
          className="btn btn-primary"
          disabled={text.trim() === ''}
          onClick={() => syncStore.getState().startTapping()}
          data-testid="sync-start"
        >
          {t('sync.start')}
        </button>
      </div>
    </div>
  );
}

function ReactionSetting() {
  const t = useT();
  const reaction = useSettings((s) => s.reactionMs);
  return (
    <label className="sync-reaction" title={t('sync.reactionTitle')}>
      <span>{t('sync.reaction')}</span>
      <input
        type="range"
        min={0}
        max={REACTION_MS_MAX}
        step={10}
        value={reaction}
        onChange={(event) => settingsStore.getState().set({ reactionMs: Number(event.target.value) })}
        data-testid="sync-reaction"
      />
      <span className="sync-reaction-value">{t('sync.reactionValue', { ms: reaction })}</span>
    </label>
  );
}

function WordLine({ draft }: { draft: TapDraft }) {
  const t = useT();
  const lang = useLyricsStore((s) => s.lang);
  const nextWord = useSync((s) => s.draft?.nextWord ?? 0);
  const line = draft.wordLine === null ? null : draft.lines[draft.wordLine];
  if (!line) return null;
  const words = line.words ?? [];
  return (
    <div className="sync-words" data-testid="sync-words">
      <p className="sync-words-label">{t('sync.wordsOf', { n: draft.wordLine! + 1, total: draft.lines.length })}</p>
      <p className="sync-word-row" lang={lang} style={{ ['--song-font' as string]: songFontFamily(lang) }}>
        {words.map((word, i) => (
          <span key={i} className={i === nextWord ? 'sync-word next' : word.t === null ? 'sync-word' : 'sync-word stamped'}>
            <span className="sync-word-text">{word.text}</span>
            <span className="sync-word-time">{word.t === null ? '' : lrcTime(word.t)}</span>
          </span>
        ))}
        <span className={nextWord === words.length ? 'sync-word end next' : 'sync-word end'}>
          <span className="sync-word-text">⏎</span>
          <span className="sync-word-time">{line.wordsEnd == null ? '' : lrcTime(line.wordsEnd)}</span>
        </span>
      </p>
    </div>
  );
}

function LeaveQuestion() {
  const t = useT();
  return (
    <div className="sync-ask-backdrop">
      <div className="sync-ask" role="alertdialog" aria-modal="true" aria-labelledby="sync-ask-title" data-testid="sync-ask">
        <h3 id="sync-ask-title" className="sync-ask-title">
          {t('sync.leaveTitle')}
        </h3>
        <p className="sync-hint">{t('sync.leaveBody')}</p>
        <div className="sync-actions">
          <button type="button" className="btn btn-outline" onClick={() => syncStore.getState().stayHere()}>
            {t('sync.stay')}
          </button>
          <button type="button" className="btn btn-outline" onClick={() => syncStore.getState().leave(false)} data-testid="sync-discard">
            {t('sync.discard')}
          </button>
          <button type="button" className="btn btn-primary" autoFocus onClick={() => syncStore.getState().leave(true)} data-testid="sync-keep">
            {t('sync.keep')}
          </button>
        </div>
      </div>
    </div>
  );
}

/** The timing view in place of the stage: tap along to stamp each line, then optionally each word. */
export function SyncView() {
  const t = useT();
  const phase = useSync((s) => s.phase);
  const draft = useSync((s) => s.draft);
  const asking = useSync((s) => s.asking);
  const lang = useLyricsStore((s) => s.lang);
  const list = useRef<HTMLOListElement>(null);

  // The marked line stays in view as the taps move it on.
  const focus = draft ? (draft.wordLine ?? (draft.next < draft.lines.length ? draft.next : draft.selected)) : null;
  useEffect(() => {
    if (focus === null || !list.current) return;
    const row = list.current.children[focus] as HTMLElement | undefined;
    row?.scrollIntoView?.({ block: 'center', behavior: 'smooth' });
  }, [focus]);
  useEffect(() => refocus(list.current), [phase]);

  if (phase === 'write') {
    return (
      <main className="stage sync" data-testid="sync-view" data-phase="write">
        <WriteStep />
        {asking && <LeaveQuestion />}
      </main>
    );
  }
  if (!draft) return null;

  const stamped = draft.lines.filter((line) => line.t !== null).length;
  const complete = allStamped(draft);
  const run = (action: () => void) => () => {
    action();
    refocus(list.current);
  };
  const finish = () => {
    const track = playerStore.getState().track;
    if (!track) return;
    if (!syncStore.getState().done(track)) showToast(t('sync.notKept'), 'error');
  };

  return (
    <main className="stage sync" data-testid="sync-view" data-phase={phase ?? ''}>
      <header className="sync-head">
        <div className="sync-head-text">
          <h2 className="sync-title">{t(phase === 'words' ? 'sync.wordsTitle' : 'sync.title')}</h2>
          <p className="sync-progress" data-testid="sync-progress">
            {t('sync.progress', { done: stamped, total: draft.lines.length })}
          </p>
        </div>
        <ReactionSetting />
      </header>
      <p className="sync-keys">{t(phase === 'words' ? 'sync.wordKeys' : 'sync.lineKeys')}</p>
      {phase === 'words' && <WordLine draft={draft} />}
      <ol
        ref={list}
        className={phase === 'words' ? 'sync-lines dim' : 'sync-lines'}
        tabIndex={-1}
        lang={lang}
        style={{ ['--song-font' as string]: songFontFamily(lang) }}
        aria-label={t('sync.title')}
        data-testid="sync-lines"
      >
        {draft.lines.map((line, i) => {
          const classes = ['sync-line'];
          if (i === draft.next && phase === 'lines') classes.push('next');
          if (i === (phase === 'words' ? draft.wordLine : draft.selected)) classes.push('selected');
          if (line.t !== null) classes.push('stamped');
          if (line.text === '') classes.push('pause');
          return (
            <li
              key={i}
              className={classes.join(' ')}
              onClick={() => {
                syncStore.getState().select(i);
                refocus(list.current);
              }}
              data-testid="sync-line"
            >
              <span className="sync-time">{line.t === null ? '–:–' : lrcTime(line.t)}</span>
              <span className="sync-text-line">{line.text === '' ? t('sync.pauseLine') : line.text}</span>
              {line.text === '' && line.t === null && (
                <button
                  type="button"
                  className="btn link-btn sync-unpause"
                  onClick={(event) => {
                    event.stopPropagation();
                    run(() => syncStore.getState().removePause(i))();
                  }}
                >
                  {t('sync.removePause')}
                </button>
              )}
              {i === draft.next && phase === 'lines' && <span className="sync-next-mark">{t('sync.next')}</span>}
            </li>
          );
        })}
      </ol>
      <footer className="sync-foot">
        <button type="button" className="btn btn-outline" onClick={() => syncStore.getState().askLeave()} data-testid="sync-leave">
          {t('sync.leave')}
        </button>
        {phase === 'lines' && (
          <button type="button" className="btn btn-outline" onClick={run(() => syncStore.getState().addPause())} data-testid="sync-pause">
            {t('sync.pause')}
          </button>
        )}
        <span className="sync-foot-gap" />
        {phase === 'words' ? (
          <button type="button" className="btn btn-outline" onClick={run(() => syncStore.getState().nextWordLine())} data-testid="sync-next-line">
            {t('sync.nextLine')}
          </button>
        ) : (
          <button
            type="button"
            className="btn btn-outline"
            disabled={!complete}
            onClick={run(() => syncStore.getState().timeWords())}
            data-testid="sync-time-words"
          >
            {t('sync.timeWords')}
          </button>
        )}
        <button type="button" className="btn btn-primary" disabled={!complete} onClick={finish} data-testid="sync-done">
          {t('sync.done')}
        </button>
      </footer>
      {asking && <LeaveQuestion />}
    </main>
  );
}
