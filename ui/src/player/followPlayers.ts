import { callHost, inHost, type HostCall } from '../bridge';
import { settingsStore, subscribeSettingsField, type SettingsStore } from '../settings';

export interface FollowPlayersHost {
  inHost: boolean;
  callHost: HostCall;
}

/**
 * Tells the host which players to follow, now and on every change of "Follow other players"; the host
 * keeps no setting of its own, so a restart starts from what the document says. Returns the stop action.
 */
export function followPlayersSetting(
  store: SettingsStore = settingsStore,
  host: FollowPlayersHost = { inHost, callHost },
): () => void {
  if (!host.inHost) return () => undefined;
  const send = (all: boolean) => void host.callHost('players_follow', { all }).catch(() => undefined);
  send(store.getState().followAll);
  return subscribeSettingsField('followAll', (record) => send(record.followAll), store);
}
