import './Stage.css';
import { useCallback, type ReactNode } from 'react';
import { AUTOMATION_SETTINGS_URL, inHost, openExternal } from '../bridge';
import { displayTime, lyricsStore, seekTarget, syncStore, useLyricsStore, useSync } from '../lyrics';
import { IconMusic, IconRefresh, IconShield, IconWaves } from '../icons';
import { currentPosition, isolated, playerStore, usePlayerStore, useSongKey } from '../player';
import { formatList, settingsStore, useSettings, useT } from '../settings';
import { useShownLyrics } from '../study';
import { ImportButton } from './ImportButton';
import { LineList } from './LineList';
import { MadeTimingBar } from './MadeTimingBar';
import { MessageScreen } from './MessageScreen';
import { PlainView } from './PlainView';
import { Skeleton } from './Skeleton';
import { playerName, selectStageState, type StageState } from './stageState';
import { continueSync, startSync } from './syncStart';

function tryDemo() {
  playerStore.getState().setDemo(true);
}

function followOtherPlayers() {
  settingsStore.getState().set({ followAll: true });
}

function retryLyrics() {
  const track = playerStore.getState().track;
  if (track) lyricsStore.getState().retry(track);
}

/** The middle of the main window: synced lyrics, plain lyrics, or one of the message screens. */
export function Stage({ onWrongLyrics }: { onWrongLyrics?: () => void } = {}) {
  const t = useT();
  const probing = usePlayerStore((s) => s.probing);
  const denied = usePlayerStore((s) => s.denied);
  const supported = usePlayerStore((s) => s.supported);
  const elsewhere = usePlayerStore((s) => s.elsewhere);
  const followAll = useSettings((s) => s.followAll);
  const songKey = useSongKey();
  const lyricsSong = useLyricsStore((s) => s.song);
  const lyricsStatus = useLyricsStore((s) => s.status);
  const resultKind = useLyricsStore((s) => s.result?.kind ?? null);
  const failure = useLyricsStore((s) => s.failure);
  const plain = useLyricsStore((s) => s.plain);
  const align = useSettings((s) => s.align);
  const shown = useShownLyrics();
  // Re-read when a timing starts or ends, so "Continue timing" follows the kept drafts.
  useSync((s) => s.phase);
  const draftKept = songKey !== null && syncStore.getState().hasDraft(songKey);

  const state: StageState = selectStageState({
    probing,
    songKey,
    denied,
    supported,
    elsewhere,
    followAll,
    inHost,
    lyricsSong,
    lyricsStatus,
    resultKind,
    plain,
    lines: shown.lines,
  });

  const offset = shown.offset;
  const time = useCallback(() => displayTime(currentPosition(), offset), [offset]);
  const seekToLine = useCallback((start: number) => playerStore.getState().seek(seekTarget(start, offset)), [offset]);

  const demoButton = (primary: boolean) => (
    <button type="button" className={primary ? 'btn btn-primary' : 'btn btn-outline'} onClick={tryDemo}>
      {t('stage.tryDemo')}
    </button>
  );

  const continueButton = draftKept && (
    <button type="button" className="btn btn-primary" onClick={continueSync} data-testid="sync-continue">
      {t('sync.continue')}
    </button>
  );

  let content: ReactNode = null;
  let faded = false;
  switch (state.kind) {
    case 'empty':
      break;
    case 'denied': {
      const players = formatList(state.players.map(playerName), t.lang);
      content = (
        <MessageScreen
          testId="stage-denied"
          icon={<IconShield size={22} />}
          title={t('stage.deniedTitle', { players })}
          body={t('stage.deniedBody', { players })}
        >
          <button type="button" className="btn btn-primary" onClick={() => void openExternal(AUTOMATION_SETTINGS_URL).catch(() => undefined)}>
            {t('stage.openSettings')}
          </button>
          {demoButton(false)}
        </MessageScreen>
      );
      break;
    }
    case 'elsewhere':
      content = (
        <MessageScreen
          testId="stage-elsewhere"
          icon={<IconMusic size={22} />}
          title={t('stage.elsewhereTitle', { player: isolated(state.player) })}
          body={t('stage.elsewhereBody', { player: isolated(state.player) })}
        >
          <button type="button" className="btn btn-primary" onClick={followOtherPlayers} data-testid="follow-others">
            {t('display.followAll')}
          </button>
          {demoButton(false)}
        </MessageScreen>
      );
      break;
    case 'idle':
    case 'unsupported':
    case 'preview':
      content = (
        <MessageScreen
          testId={`stage-${state.kind}`}
          icon={<IconMusic size={22} />}
          title={t(`stage.${state.kind}Title`)}
          body={t(`stage.${state.kind}Body`)}
        >
          {demoButton(true)}
        </MessageScreen>
      );
      break;
    case 'loading':
      faded = true;
      content = <Skeleton label={t('stage.loading')} centred={align === 'center'} />;
      break;
    case 'error':
      content = (
        <MessageScreen
          testId="stage-error"
          icon={<IconRefresh size={22} />}
          title={t('stage.errorTitle')}
          body={t(failure === 'unreadable' ? 'stage.errorUnreadable' : 'stage.errorBody')}
        >
          <button type="button" className="btn btn-primary" onClick={retryLyrics}>
            {t('stage.retry')}
          </button>
          <ImportButton />
        </MessageScreen>
      );
      break;
    case 'lines':
      faded = true;
      content = (
        <>
          <LineList lines={shown.lines!} lang={shown.lang} time={time} onSeek={seekToLine} />
          <MadeTimingBar />
          {draftKept && <div className="sync-start">{continueButton}</div>}
        </>
      );
      break;
    case 'plain':
      faded = true;
      content = (
        <PlainView lines={plain!} lang={shown.lang} hint={t('stage.plainOnly')}>
          {continueButton || (
            <button type="button" className="btn btn-primary" onClick={() => startSync('plain')} data-testid="sync-plain">
              {t('sync.syncThese')}
            </button>
          )}
        </PlainView>
      );
      break;
    case 'instrumental':
      content = (
        <MessageScreen
          testId="stage-instrumental"
          icon={<IconWaves size={22} />}
          title={t('stage.instrumentalTitle')}
          body={t('stage.instrumentalBody')}
        />
      );
      break;
    case 'notFound':
      content = (
        <MessageScreen testId="stage-notFound" icon={<IconMusic size={22} />} title={t('stage.notFoundTitle')} body={t('stage.notFoundBody')}>
          {continueButton}
          <ImportButton primary={!draftKept} />
          <button type="button" className="btn btn-outline" onClick={() => startSync('written')} data-testid="sync-write">
            {t('sync.writeAndSync')}
          </button>
          <button type="button" className="btn btn-outline" onClick={retryLyrics}>
            {t('stage.searchAgain')}
          </button>
          {onWrongLyrics && (
            <button type="button" className="btn btn-outline" onClick={onWrongLyrics} data-testid="wrong-lyrics-stage">
              {t('wrong.button')}
            </button>
          )}
        </MessageScreen>
      );
      break;
  }

  return (
    <main className={faded ? 'stage faded' : 'stage'} data-state={state.kind} data-testid="stage">
      {content}
      <div className="analyzing-band" aria-hidden="true" />
    </main>
  );
}
