// The update flow: the store, its host facilities and the check schedule.
import { useStore } from 'zustand';
import { inHost } from '../bridge';
import { APP_VERSION } from '../config';
import { hostUpdater } from './hostUpdater';
import { scheduleUpdateChecks } from './schedule';
import { createUpdateStore, type UpdateState } from './store';

export { createUpdateStore } from './store';
export type { Installation, UpdateDeps, UpdateHandle, UpdateHost, UpdateState, UpdateStatus, UpdateStore } from './store';
export { FAILURE_TEXT_KEYS, updateFailure } from './failure';
export type { UpdateFailure, UpdateStep } from './failure';
export { percentOf, tallyDownload, START_TALLY } from './progress';
export type { DownloadEvent, DownloadTally } from './progress';
export { scheduleUpdateChecks, FIRST_CHECK_MS, CHECK_EVERY_MS } from './schedule';

/** The main window's update store. */
export const updateStore = createUpdateStore({ host: inHost ? hostUpdater : null, builtVersion: APP_VERSION });

export function useUpdate<T>(selector: (state: UpdateState) => T): T {
  return useStore(updateStore, selector);
}

/** Starts the scheduled checks of the main window's store; returns their stop. */
export function followUpdateChecks(): () => void {
  return scheduleUpdateChecks(updateStore, inHost);
}
