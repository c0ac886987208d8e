import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from 'vitest';
import { resetToast, ToastStore } from './toast';
import { lyricsStore } from '../lyrics';
import { playerStore } from '../player';
import { testTrack } from '../player/testing';
import { defaultSettings, settingsStore } from '../settings';
import { ImportButton } from './ImportButton';
import { storageSpace } from '../bridge';
import { lyricsFileText } from '../lyrics';
import { importLyricsFile, MAX_IMPORT_BYTES, readBytesInChunks } from './importLyrics';

const SYNCED = '[00:01.00]first imported line\n[00:04.00]second imported line';

function choose(file: File) {
  fireEvent.change(screen.getByTestId('lrc-picker'), { target: { files: [file] } });
}

describe('ImportButton', () => {
  beforeEach(() => {
    settingsStore.setState({ ...defaultSettings('en-US'), uiLang: 'en' });
    localStorage.clear();
    act(() => playerStore.getState().applyReport({ track: testTrack(), denied: [], supported: true }, performance.now()));
    lyricsStore.setState({ song: null, status: 'idle', result: null, timed: null, plain: null });
    resetToast();
  });
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
  });

  it('refuses a file above the stated size before reading any of it', async () => {
    render(<ImportButton primary />);
    const big = new File(['[00:01.00]x\n'.repeat(Math.ceil((MAX_IMPORT_BYTES + 1) / 12))], 'big.lrc');
    const read = vi.spyOn(big, 'slice');
    const text = vi.spyOn(big, 'text');
    choose(big);
    await waitFor(() =>
      expect(ToastStore.getState().msg).toBe('This file is too big to import. Lyrics files up to 256 kB are supported.'),
    );
    expect(ToastStore.getState().kind).toBe('error');
    expect(read).not.toHaveBeenCalled();
    expect(text).not.toHaveBeenCalled();
    expect(lyricsStore.getState().status).toBe('idle');
  });

  it('says the import applies for this run only when storage refuses it', async () => {
    const real = window.localStorage;
    const full = {
      getItem: (key: string) => real.getItem(key),
      setItem: () => {
        throw new DOMException('full', 'QuotaExceededError');
      },
    };
    Object.defineProperty(window, 'localStorage', { value: full, configurable: true });
    onTestFinished(() => {
      Object.defineProperty(window, 'localStorage', { value: real, configurable: true });
    });
    render(<ImportButton primary />);
    choose(new File([SYNCED], 'song.lrc'));
    await waitFor(() =>
      expect(ToastStore.getState().msg).toBe(
        'Imported for this run only: it couldn’t be saved, so it will be gone after a restart.',
      ),
    );
    expect(ToastStore.getState().kind).toBe('error');
    expect(lyricsStore.getState().result).toMatchObject({ origin: 'import' });
  });

  it('imports a UTF-16 file as its text, and names a file that is no text', async () => {
    render(<ImportButton primary />);
    const utf16 = new Uint8Array([0xff, 0xfe, ...[...'[00:01.00]はい\n'].flatMap((c) => [c.charCodeAt(0) & 0xff, c.charCodeAt(0) >> 8])]);
    choose(new File([utf16], 'utf16.lrc'));
    await waitFor(() => expect(ToastStore.getState().msg).toBe('Imported. This song will use these lyrics from now on.'));
    expect(lyricsStore.getState().result).toMatchObject({ origin: 'import', lrc: '[00:01.00]はい\n' });

    choose(new File([new Uint8Array([0x49, 0x44, 0x33, 0x04, 0, 0, 0, 0, 0x02, 0x01])], 'song.mp3'));
    await waitFor(() => expect(ToastStore.getState().msg).toBe('song.mp3 isn’t a text file, so it can’t be read as lyrics.'));
    expect(ToastStore.getState().kind).toBe('error');
  });

  it('says the import applies for this run only when the host finds the disk full, though storage took it', async () => {
    // The web view takes the write without a word; only the host's reading of the disk tells.
    storageSpace.store.setState({ full: true });
    onTestFinished(() => storageSpace.store.setState({ full: false }));
    render(<ImportButton primary />);
    choose(new File([SYNCED], 'song.lrc'));
    await waitFor(() =>
      expect(ToastStore.getState().msg).toBe(
        'Imported for this run only: it couldn’t be saved, so it will be gone after a restart.',
      ),
    );
    expect(lyricsStore.getState().result).toMatchObject({ origin: 'import' });
  });

  it('counts an import as saved only when a fresh look at the disk finds room for it', async () => {
    const track = () => testTrack();
    const stored = () => true;
    const noPause = async () => undefined;
    const file = () => new File([SYNCED], 'song.lrc');
    expect(await importLyricsFile(file(), track, stored, noPause, async () => true)).toBe('imported');
    expect(await importLyricsFile(file(), track, stored, noPause, async () => false)).toBe('importedUnsaved');
    expect(await importLyricsFile(file(), track, () => false, noPause, async () => true)).toBe('importedUnsaved');
  });

  it('imports the same file chosen twice, twice', async () => {
    const importLrc = vi.spyOn(lyricsStore.getState(), 'importLrc');
    render(<ImportButton primary />);
    const file = new File([SYNCED], 'song.lrc');
    choose(file);
    await waitFor(() => expect(importLrc).toHaveBeenCalledTimes(1));
    choose(file);
    await waitFor(() => expect(importLrc).toHaveBeenCalledTimes(2));
    expect(ToastStore.getState().msg).toBe('Imported. This song will use these lyrics from now on.');
    expect(localStorage.getItem('cantora.imports.v1')).toContain('first imported line');
  });
});

describe('ImportButton tooltips', () => {
  afterEach(cleanup);

  it('gives the labelled button no native tooltip and the icon-only one its title', () => {
    settingsStore.setState({ ...defaultSettings('en-US'), uiLang: 'en' });
    render(
      <>
        <ImportButton primary />
        <ImportButton compact />
      </>,
    );
    expect(screen.getByRole('button', { name: 'Import .lrc' }).hasAttribute('title')).toBe(false);
    expect(screen.getByRole('button', { name: 'Import a .lrc lyrics file' }).getAttribute('title')).toBe('Import a .lrc lyrics file');
  });
});

describe('readBytesInChunks', () => {
  it('reads a file in steps with a pause between them, keeping characters cut at a step whole', async () => {
    const text = `${'歌'.repeat(40000)}é${'a'.repeat(70000)}`;
    const pause = vi.fn(() => Promise.resolve());
    expect(lyricsFileText(await readBytesInChunks(new Blob([text]), pause))).toBe(text);
    expect(pause.mock.calls.length).toBeGreaterThanOrEqual(2);
  });
});
