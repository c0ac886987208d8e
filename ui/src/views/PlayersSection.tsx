import { useState, type KeyboardEvent } from 'react';
import { inHost } from '../bridge';
import { lyricsStore } from '../lyrics';
import { playerStore } from '../player';
import { LYRICS_FOLDER_LIMIT, setSettings, settingsStore, useSettings, useT } from '../settings';

/** Takes a typed lyrics folder and, when it changed, looks the current song's lyrics up again. */
function commitFolder(text: string) {
  const folder = text.trim().slice(0, LYRICS_FOLDER_LIMIT);
  if (folder === settingsStore.getState().lyricsFolder) return;
  setSettings({ lyricsFolder: folder });
  const track = playerStore.getState().track;
  if (track) lyricsStore.getState().reload(track);
}

/** Which players Cantora follows, and where the user keeps .lrc files; only the host reads players and files. */
export function PlayersSection({ host = inHost }: { host?: boolean }) {
  const t = useT();
  const followAll = useSettings((s) => s.followAll);
  const folder = useSettings((s) => s.lyricsFolder);
  const [typed, setTyped] = useState<string | null>(null);
  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') event.currentTarget.blur();
  };
  if (!host) return null;
  return (
    <section className="panel-section">
      <h3 className="panel-heading">{t('display.players')}</h3>
      <label className="check">
        <input
          type="checkbox"
          checked={followAll}
          onChange={(e) => setSettings({ followAll: e.currentTarget.checked })}
          data-testid="follow-all"
        />
        {t('display.followAll')}
      </label>
      <p className="panel-hint">{t('display.followAllHint')}</p>
      <label className="folder-field">
        <span>{t('display.lyricsFolder')}</span>
        <input
          type="text"
          className="folder-input"
          spellCheck={false}
          placeholder="~/.lyrics"
          maxLength={LYRICS_FOLDER_LIMIT}
          value={typed ?? folder}
          onChange={(e) => setTyped(e.currentTarget.value)}
          onBlur={(e) => {
            commitFolder(e.currentTarget.value);
            setTyped(null);
          }}
          onKeyDown={onKey}
          data-testid="lyrics-folder"
        />
      </label>
      <p className="panel-hint">{t('display.lyricsFolderHint')}</p>
    </section>
  );
}
