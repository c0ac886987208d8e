// The bridge to the host and the window: host calls, IPC, window role, window drag, error reporting.
// The ground floor of the interface: it imports no other folder.
export {
  inHost,
  softwareRendering,
  isMac,
  windowLabel,
  BROWSER_TOKEN_KEY,
  AUTOMATION_SETTINGS_URL,
  callHost,
  hostFetch,
  sessionTokenStore,
  openExternal,
  listenEvent,
  emitEventTo,
} from './host';
export type { HostFetchInit, Unlisten } from './host';
export type {
  HostCall, HostCallAnswer, HostCallArgList, HostCallArgs, HostCallName, HostCalls, NoArgs, WireEdgeKey, WireFillRow,
  WireFillSchedule, WireMonitor, WirePoint, WireSize, WireTrayLabels, WireUpdateOffer,
} from './hostCalls';
export { ipc } from './ipc';
export type { HostEvent, CantoraIpc } from './ipc';
export { roleOf, rootClasses } from './role';
export type { WindowRole } from './role';
export { startWindowDrag } from './drag';
export { initErrorReporting, setReportedUser, reportError } from './errorReporting';
export { createSlot, createViewSlot } from './slot';
export type { Slot, ViewSlot } from './slot';
export { FRAME_MS, documentFrameHost, scheduleFrames } from './frameScheduler';
export { createStorageSpace, followStorageSpace, storageSpace, WRITE_CHECK_DELAY_MS, FULL_RECHECK_MS } from './storageSpace';
export type { StorageSpace, StorageSpaceDeps, StorageSpaceState } from './storageSpace';
export type { FrameHost, FrameSchedule } from './frameScheduler';
