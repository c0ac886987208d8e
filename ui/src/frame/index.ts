export {
  inHost,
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
export type { Unlisten } from './host';
export type { HostEvent, CantoraIpc } from './ipc';
