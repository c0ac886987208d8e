import { useRef, type KeyboardEvent } from 'react';
import {
  candidatePreview,
  candidatesStore,
  durationDifference,
  lyricsStore,
  useCandidates,
  useLyricsStore,
  type LrclibRecord,
} from '../lyrics';
import { playerStore, usePlayerStore } from '../player';
import { useT } from '../settings';
import { usePanelFocus } from './panelFocus';
import { formatTime } from './timeText';
import './panel.css';

type Kind = 'synced' | 'plain' | 'instrumental';

function recordKind(record: LrclibRecord): Kind | null {
  if (typeof record.syncedLyrics === 'string' && record.syncedLyrics !== '') return 'synced';
  if (record.instrumental === true) return 'instrumental';
  if (typeof record.plainLyrics === 'string' && record.plainLyrics !== '') return 'plain';
  return null;
}

function signed(diff: number): string {
  return diff > 0 ? `+${diff}` : diff < 0 ? `\u2212${-diff}` : '0';
}

/** "Wrong lyrics?": the library's candidates for the song and a free-text search; choosing one pins it. */
export function LyricsPanel({ onClose }: { onClose: () => void }) {
  const t = useT();
  const ref = useRef<HTMLDivElement>(null);
  usePanelFocus(ref);
  const duration = usePlayerStore((s) => s.track?.duration ?? 0);
  const shownRef = useLyricsStore((s) => s.shownRef);
  const pinned = useLyricsStore((s) => s.pinned);
  const text = useCandidates((s) => s.text);
  const field = useCandidates((s) => s.field);
  const found = useCandidates((s) => s.found);
  const list = text.trim() === '' ? field : found;

  const choose = (record: LrclibRecord) => {
    const track = playerStore.getState().track;
    if (track) lyricsStore.getState().pin(track, record);
  };
  const automatic = () => {
    const track = playerStore.getState().track;
    if (track) lyricsStore.getState().unpin(track);
  };
  // Escape inside the search box closes too; elsewhere the window's shortcut does it.
  const onSearchKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      onClose();
    }
  };

  const usable = list.records.filter((record) => recordKind(record) !== null);
  let status: string | null = null;
  if (list.status === 'loading') status = t('wrong.searching');
  else if (list.status === 'error') status = t(list.unreadable ? 'wrong.unreadable' : 'wrong.failed');
  else if (list.status === 'ready' && usable.length === 0) status = t('wrong.empty');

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
          onKeyDown={onSearchKey}
          data-testid="candidate-search"
        />
        <button type="button" className="btn btn-outline" disabled={pinned === null} onClick={automatic} data-testid="use-automatic">
          {t('wrong.automatic')}
        </button>
      </section>
      {status !== null ? (
        <p className={list.status === 'error' ? 'panel-hint candidate-status failed' : 'panel-hint candidate-status'} role="status" data-testid="candidate-status">
          {status}
        </p>
      ) : (
        <ul className="candidate-list" aria-busy={list.status === 'loading'} data-testid="candidate-list">
          {usable.map((record, index) => {
            const kind = recordKind(record)!;
            const current = typeof record.id === 'number' && record.id === shownRef;
            const diff = durationDifference(record, duration);
            const preview = candidatePreview(record);
            return (
              <li key={typeof record.id === 'number' ? record.id : `i${index}`}>
                <button
                  type="button"
                  className={current ? 'candidate current' : 'candidate'}
                  aria-current={current ? 'true' : undefined}
                  onClick={() => choose(record)}
                  data-testid="candidate"
                >
                  <span className="candidate-top">
                    <span className="candidate-title">{record.trackName ?? ''}</span>
                    <span className={`candidate-badge badge-${kind}`} data-testid="candidate-badge">
                      {t(`wrong.${kind}`)}
                    </span>
                  </span>
                  <span className="candidate-meta">
                    {[record.artistName, record.albumName].filter((part) => typeof part === 'string' && part !== '').join(' · ')}
                  </span>
                  <span className="candidate-meta candidate-time">
                    {typeof record.duration === 'number' && formatTime(record.duration)}
                    {diff !== null && (
                      <span className="candidate-diff">{diff === 0 ? t('wrong.same') : t('wrong.diff', { diff: signed(diff) })}</span>
                    )}
                    {current && <span className="candidate-current">{t('wrong.current')}</span>}
                  </span>
                  {preview.length > 0 && (
                    <span className="candidate-preview" data-testid="candidate-preview">
                      {preview.map((line, i) => (
                        <span key={i}>{line}</span>
                      ))}
                    </span>
                  )}
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
