import { useRef, type ChangeEvent } from 'react';
import { showToast } from './toast';
import { lyricsStore } from '../lyrics';
import { playerStore } from '../player';
import { useT } from '../settings';
import { IconImport } from '../icons';
import { importLyricsText } from './importLyrics';

export const IMPORT_ACCEPT = '.lrc,.txt,text/plain';

/** Opens the file picker and imports a synced .lrc file for the current track. */
export function ImportButton({ primary = false, compact = false }: { primary?: boolean; compact?: boolean }) {
  const t = useT();
  const input = useRef<HTMLInputElement>(null);

  const onChange = async (event: ChangeEvent<HTMLInputElement>) => {
    const picker = event.currentTarget;
    const file = picker.files?.[0];
    // Cleared every time so that choosing the same file again fires a change.
    picker.value = '';
    if (!file) return;
    const track = playerStore.getState().track;
    if (!track) return;
    let text: string;
    try {
      text = await readUtf8(file);
    } catch {
      return; // the file went away or could not be read: nothing to import
    }
    const outcome = importLyricsText(playerStore.getState().track ?? track, text, (tr, txt) =>
      lyricsStore.getState().importLrc(tr, txt),
    );
    if (outcome === 'notLrc') showToast(t('import.notLrc'), 'error');
    else if (outcome === 'imported') showToast(t('import.done'), 'success');
  };

  const className = ['btn', primary ? 'btn-primary' : compact ? 'btn-compact' : 'btn-outline'].join(' ');
  return (
    <>
      <button
        type="button"
        className={className}
        title={t('import.title')}
        aria-label={compact ? t('import.title') : undefined}
        onClick={() => input.current?.click()}
      >
        <IconImport size={compact ? 17 : 16} />
        {!compact && <span>{t('import.button')}</span>}
      </button>
      <input
        ref={input}
        type="file"
        accept={IMPORT_ACCEPT}
        className="visually-hidden"
        tabIndex={-1}
        aria-hidden="true"
        data-testid="lrc-picker"
        onChange={(e) => void onChange(e)}
      />
    </>
  );
}

async function readUtf8(file: Blob): Promise<string> {
  if (typeof file.text === 'function') return file.text();
  return new TextDecoder('utf-8').decode(await file.arrayBuffer());
}
