import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultSettings, settingsStore } from '../settings';
import { updateStore, type UpdateState } from '../update';
import { UpdateBar } from './UpdateBar';
import { VersionRow } from './VersionRow';

const original = { ...updateStore.getState() };

function setUpdate(state: Partial<UpdateState>) {
  const check = vi.fn(async () => undefined);
  const install = vi.fn(async () => undefined);
  updateStore.setState({ ...original, check, install, ...state });
  return { check, install };
}

beforeEach(() => settingsStore.setState({ ...defaultSettings('en-US'), uiLang: 'en' }));
afterEach(() => {
  cleanup();
  updateStore.setState(original, true);
});

describe('UpdateBar', () => {
  it.each([
    ['idle', false],
    ['checking', false],
    ['none', false],
    ['error', false],
    ['available', true],
    ['downloading', true],
  ] as const)('status %s shows the bar: %s', (status, shown) => {
    setUpdate({ status, version: '0.2.5', failure: status === 'error' ? 'network' : null, failedStep: status === 'error' ? 'check' : null });
    render(<UpdateBar />);
    expect(screen.queryByTestId('update-bar') !== null).toBe(shown);
  });

  it('offers the version with install and Later; Later hides it', () => {
    const { install } = setUpdate({ status: 'available', version: '0.2.5' });
    render(<UpdateBar />);
    const bar = screen.getByRole('status');
    expect(bar.textContent).toContain('Cantora 0.2.5 is ready to install');
    fireEvent.click(screen.getByRole('button', { name: 'Update and restart' }));
    expect(install).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByTitle('Later'));
    expect(updateStore.getState().dismissed).toBe(true);
    expect(screen.queryByTestId('update-bar')).toBeNull();
  });

  it.each([
    ['network', 'The update server could not be reached'],
    ['slow', 'The download was too slow, so it was stopped'],
    ['refused', 'The download’s signature did not check out, so nothing was installed'],
    ['install', 'The update could not be installed'],
  ] as const)('names a failed install (%s) and offers to try again, or to close', (failure, text) => {
    const { install, check } = setUpdate({ status: 'error', version: '0.2.5', failure, failedStep: 'install' });
    render(<UpdateBar />);
    expect(screen.getByRole('status').textContent).toContain(text);
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(install).toHaveBeenCalledTimes(1);
    expect(check).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTitle('Later'));
    expect(screen.queryByTestId('update-bar')).toBeNull();
  });

  it('shows the rounded percentage with a spinning symbol while downloading', () => {
    setUpdate({ status: 'downloading', progress: 0.426 });
    render(<UpdateBar />);
    expect(screen.getByRole('status').textContent).toBe('Downloading update 43%');
    expect(screen.getByRole('status').querySelector('svg')?.getAttribute('class')).toContain('spin');
    expect(screen.queryByRole('button')).toBeNull();
  });
});

describe('VersionRow', () => {
  it.each([
    ['idle', 'Check for updates', false],
    ['checking', 'Checking…', true],
    ['available', 'Update and restart', false],
    ['downloading', 'Downloading…', true],
    ['none', 'Up to date', false],
    ['error', 'Check failed', false],
  ] as const)('status %s reads "%s" (disabled: %s)', (status, label, disabled) => {
    setUpdate({ status });
    render(<VersionRow host />);
    const button = screen.getByRole('button', { name: label });
    expect((button as HTMLButtonElement).disabled).toBe(disabled);
  });

  it('the button installs an offered update and checks otherwise', () => {
    const first = setUpdate({ status: 'available' });
    render(<VersionRow host />);
    fireEvent.click(screen.getByRole('button'));
    expect(first.install).toHaveBeenCalledTimes(1);
    expect(first.check).not.toHaveBeenCalled();
    cleanup();
    const second = setUpdate({ status: 'error' });
    render(<VersionRow host />);
    fireEvent.click(screen.getByRole('button', { name: 'Check failed' }));
    expect(second.check).toHaveBeenCalledTimes(1);
  });

  it('names why the check failed under "Check failed", and nothing once a new check runs', () => {
    setUpdate({ status: 'error', failure: 'notHttps' });
    render(<VersionRow host />);
    expect(screen.getByTestId('update-failure').textContent).toBe(
      'This build’s update address is not HTTPS, so it cannot check for updates',
    );
    cleanup();
    setUpdate({ status: 'checking', failure: 'notHttps' });
    render(<VersionRow host />);
    expect(screen.queryByTestId('update-failure')).toBeNull();
  });

  it.each([
    ['0.2.5', 'Cantora v0.2.5'],
    ['', 'Cantora '],
  ])('current "%s" reads "%s"; outside the host there is no button', (current, text) => {
    setUpdate({ current });
    render(<VersionRow host={false} />);
    expect(screen.getByTestId('account-version').textContent).toBe(text);
    expect(screen.queryByRole('button')).toBeNull();
  });
});
