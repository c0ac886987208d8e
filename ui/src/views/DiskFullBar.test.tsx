import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { storageSpace } from '../bridge';
import { defaultSettings, settingsStore } from '../settings';
import { DiskFullBar } from './DiskFullBar';

describe('DiskFullBar', () => {
  beforeEach(() => settingsStore.setState({ ...defaultSettings('en-US'), uiLang: 'en' }));
  afterEach(() => {
    cleanup();
    storageSpace.store.setState({ full: false });
  });

  it('stays while the disk is full, in the interface language, and goes once there is room', () => {
    render(<DiskFullBar />);
    expect(screen.queryByTestId('disk-full')).toBeNull();
    act(() => storageSpace.store.setState({ full: true }));
    expect(screen.getByRole('alert').textContent).toBe('Your disk is full, so Cantora can’t save your changes.');
    act(() => settingsStore.setState({ uiLang: 'ja' }));
    expect(screen.getByRole('alert').textContent).toBe('ディスクがいっぱいのため、Cantora は変更を保存できません。');
    act(() => storageSpace.store.setState({ full: false }));
    expect(screen.queryByTestId('disk-full')).toBeNull();
  });
});
