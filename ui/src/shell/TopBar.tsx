import { useSession } from '../account';
import { inHost, isMac, startWindowDrag } from '../bridge';
import { IconCloudOff, IconDisc, IconMusic, IconSliders, IconStop } from '../icons';
import { playerStore, usePlayerStore, type PlayerSource } from '../player';
import { useT } from '../settings';
import { AnalyzeControl } from '../study';
import { showToast } from '../views';
import { avatarLetter } from './avatar';
import { OverlayToggle } from './OverlayToggle';
import './TopBar.css';

export type PanelName = 'display' | 'account' | 'lyrics';

function sourceLabel(source: PlayerSource | null, player: string, t: ReturnType<typeof useT>): string {
  if (source === 'demo') return t('top.sourceDemo');
  if (source === 'music') return 'Apple Music';
  if (source === 'spotify') return 'Spotify';
  if (source === 'other') return player !== '' ? player : t('top.sourceOther');
  return t('top.nothingPlaying');
}

/** The header of the main window; everything that is not a control drags the window. */
export function TopBar({ panel, onToggle }: { panel: PanelName | null; onToggle: (name: PanelName) => void }) {
  const t = useT();
  const source = usePlayerStore((s) => s.track?.source ?? null);
  const player = usePlayerStore((s) => s.track?.player ?? '');
  const title = usePlayerStore((s) => s.track?.title ?? '');
  const artist = usePlayerStore((s) => s.track?.artist ?? '');
  const demo = usePlayerStore((s) => s.demo);
  const offline = useSession((s) => s.offline);
  const user = useSession((s) => s.user);

  return (
    <header className={inHost && isMac ? 'topbar mac' : 'topbar'} onMouseDown={startWindowDrag} data-drag-region>
      <div className="brand" data-drag-region>
        <span className="logo" style={{ width: 24, height: 16 }} aria-hidden="true" />
        <span>Cantora</span>
      </div>
      <div className="now-playing" data-drag-region data-testid="now-playing">
        <span className={source === 'demo' ? 'source-chip demo' : 'source-chip'} data-testid="source-chip">
          {source === null ? <IconDisc size={13} /> : <IconMusic size={13} />}
          <span className="source-name" dir="auto">
            {sourceLabel(source, player, t)}
          </span>
        </span>
        {source !== null && (
          <span className="track-meta" data-drag-region>
            <span className="track-title" dir="auto">
              {title}
            </span>
            {artist && (
              <span className="track-artist" dir="auto">
                {artist}
              </span>
            )}
          </span>
        )}
      </div>
      {offline && (
        <span className="offline-chip">
          <IconCloudOff size={13} />
          {t('top.offline')}
        </span>
      )}
      <div className="topbar-actions">
        <AnalyzeControl notify={showToast} />
        {demo && (
          <button
            type="button"
            className="btn btn-outline end-demo"
            title={t('top.endDemo')}
            onClick={() => playerStore.getState().setDemo(false)}
          >
            <IconStop size={14} />
            {t('top.endDemo')}
          </button>
        )}
        {inHost && <OverlayToggle />}
        <button
          type="button"
          className={panel === 'display' ? 'btn display-button on' : 'btn display-button'}
          title={t('top.displayTitle')}
          aria-pressed={panel === 'display'}
          aria-expanded={panel === 'display'}
          onClick={() => onToggle('display')}
        >
          <IconSliders size={17} />
          {t('top.display')}
        </button>
        <button
          type="button"
          className={panel === 'account' ? 'avatar on' : 'avatar'}
          title={user?.email ?? ''}
          aria-label={t('account.aria')}
          aria-expanded={panel === 'account'}
          onClick={() => onToggle('account')}
          data-testid="avatar"
        >
          {avatarLetter(user)}
        </button>
      </div>
    </header>
  );
}
