import { useRef, type ChangeEvent } from 'react';
import { showToast, type ToastKind } from './toast';
import { lyricsStore } from '../lyrics';
import { playerStore } from '../player';
import { formatFileSize, useT, type Translator } from '../settings';
import { IconImport } from '../icons';
import { importLyricsFile, MAX_IMPORT_BYTES, type ImportOutcome } from './importLyrics';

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
    const outcome = await importLyricsFile(
      file,
      () => playerStore.getState().track,
      (track, text) => lyricsStore.getState().importLrc(track, text),
    );
    const notice = importNotice(outcome, t, file.name);
    if (notice) showToast(notice.msg, notice.kind);
  };

  const className = ['btn', primary ? 'btn-primary' : compact ? 'btn-compact' : 'btn-outline'].join(' ');
  return (
    <>
      <button
        type="button"
        className={className}
        // Only the icon-only button needs a tooltip. A labelled one goes away once a file is imported, and a
        // native tooltip shown while the file picker was open would stay floating where the button was.
        title={compact ? t('import.title') : undefined}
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

/** The notice an import outcome shows, if any; `name` is the chosen file's. */
export function importNotice(outcome: ImportOutcome, t: Translator, name: string): { msg: string; kind: ToastKind } | null {
  switch (outcome) {
    case 'imported':
      return { msg: t('import.done'), kind: 'success' };
    case 'importedUnsaved':
      return { msg: t('import.notSaved'), kind: 'error' };
    case 'notLrc':
      return { msg: t('import.notLrc'), kind: 'error' };
    case 'tooBig':
      return { msg: t('import.tooBig', { limit: formatFileSize(MAX_IMPORT_BYTES, t.lang) }), kind: 'error' };
    case 'notText':
      return { msg: t('import.notText', { name }), kind: 'error' };
    case 'unreadable':
      return { msg: t('import.unreadable'), kind: 'error' };
    case 'noTrack':
      return null;
  }
}
