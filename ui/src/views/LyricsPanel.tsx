import { useRef } from 'react';
import {
  candidateFromRecord,
  candidatesStore,
  durationDifference,
  lyricsStore,
  samePick,
  useCandidates,
  useLyricsStore,
  type LyricsCandidate,
} from '../lyrics';
import { playerStore, usePlayerStore } from '../player';
import { useT } from '../settings';
import { usePanelFocus } from './panelFocus';
import { startSync } from './syncStart';
import { formatTime } from './timeText';
import './panel.css';

function signed(diff: number): string {
  return diff > 0 ? `+${diff}` : diff < 0 ? `\u2212${-diff}` : '0';
}

/** "Wrong lyrics?": the user's own lyrics and the library's candidates for the song, and a free-text search; choosing one pins it. */
export function LyricsPanel() {
  const t = useT();
  const ref = useRef<HTMLDivElement>(null);
  usePanelFocus(ref);
  const duration = usePlayerStore((s) => s.track?.duration ?? 0);
  const shown = useLyricsStore((s) => s.shown);
  const pinned = useLyricsStore((s) => s.pinned);
  const local = useLyricsStore((s) => s.local);
  const problems = useLyricsStore((s) => s.localProblems);
  const text = useCandidates((s) => s.text);
  const field = useCandidates((s) => s.field);
  const found = useCandidates((s) => s.found);
  const list = text.trim() === '' ? field : found;
  const synced = useLyricsStore((s) => s.status === 'ready' && s.result?.kind === 'synced' && s.result.origin !== 'demo');

  const choose = (candidate: LyricsCandidate) => {
    const track = playerStore.getState().track;
    if (track) lyricsStore.getState().pin(track, candidate);
  };
  const automatic = () => {
    const track = playerStore.getState().track;
    if (track) lyricsStore.getState().unpin(track);
  };
  const library = list.records.map(candidateFromRecord).filter((c): c is LyricsCandidate => c !== null);
  const own = text.trim() === '' ? local : [];
  let status: string | null = null;
  if (list.status === 'loading') status = t('wrong.searching');
  else if (list.status === 'error') status = t(list.unreadable ? 'wrong.unreadable' : 'wrong.failed');
  else if (list.status === 'ready' && library.length === 0 && own.length === 0) status = t('wrong.empty');

  const item = (candidate: LyricsCandidate, index: number) => {
    const current = samePick(candidate, shown);
    const diff = candidate.duration === null ? null : durationDifference({ duration: candidate.duration }, duration);
    const origin = candidate.result.kind === 'synced' || candidate.result.kind === 'plain' ? candidate.result.origin : 'lrclib';
    return (
      <li key={`${candidate.source}:${candidate.id}:${index}`}>
        <button
          type="button"
          className={current ? 'candidate current' : 'candidate'}
          aria-current={current ? 'true' : undefined}
          onClick={() => choose(candidate)}
          data-testid="candidate"
          data-source={candidate.source}
        >
          <span className="candidate-top">
            <span className="candidate-title" dir="auto">
              {candidate.title}
            </span>
            <span className={`candidate-badge badge-${candidate.kind}`} data-testid="candidate-badge">
              {t(`wrong.${candidate.kind}`)}
            </span>
          </span>
          {candidate.source !== 'lrclib' && <span className="candidate-meta candidate-origin">{t(`origin.${origin}`)}</span>}
          <span className="candidate-meta">
            {candidate.details.map((part, i) => (
              <span key={i} dir="auto">
                {i > 0 && ' · '}
                {part}
              </span>
            ))}
          </span>
          <span className="candidate-meta candidate-time">
            {candidate.duration !== null && formatTime(candidate.duration)}
            {diff !== null && <span className="candidate-diff">{diff === 0 ? t('wrong.same') : t('wrong.diff', { diff: signed(diff) })}</span>}
            {current && <span className="candidate-current">{t('wrong.current')}</span>}
          </span>
          {candidate.preview.length > 0 && (
            <span className="candidate-preview" data-testid="candidate-preview">
              {candidate.preview.map((line, i) => (
                <span key={i}>{line}</span>
              ))}
            </span>
          )}
        </button>
      </li>
    );
  };

  return (
    <div ref={ref} className="panel lyrics-panel" role="dialog" tabIndex={-1} aria-label={t('wrong.aria')} data-testid="lyrics-panel">
      <section className="panel-section">
        <h3 className="panel-heading">{t('wrong.heading')}</h3>
        <input
          type="search"
          className="candidate-search"
          placeholder={t('wrong.search')}
          aria-label={t('wrong.search')}
          value={text}
          onChange={(event) => candidatesStore.getState().setText(event.target.value)}
          data-testid="candidate-search"
        />
        <button type="button" className="btn btn-outline" disabled={pinned === null} onClick={automatic} data-testid="use-automatic">
          {t('wrong.automatic')}
        </button>
        {synced && (
          <button
            type="button"
            className="btn btn-outline"
            onClick={() => startSync('fix')}
            data-testid="sync-fix"
          >
            {t('sync.fixTiming')}
          </button>
        )}
      </section>
      {own.length > 0 && (
        <ul className="candidate-list" data-testid="local-candidates">
          {own.map(item)}
        </ul>
      )}
      {text.trim() === '' &&
        problems.map((problem, i) => (
          <p key={i} className="panel-hint local-problem" data-testid="local-problem">
            {t(`local.${problem.reason}`, { name: problem.name })}
          </p>
        ))}
      {status !== null ? (
        <p className={list.status === 'error' ? 'panel-hint candidate-status failed' : 'panel-hint candidate-status'} role="status" data-testid="candidate-status">
          {status}
        </p>
      ) : (
        <ul className="candidate-list" aria-busy={list.status === 'loading'} data-testid="candidate-list">
          {library.map(item)}
        </ul>
      )}
    </div>
  );
}
