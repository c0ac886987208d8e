import { callHost, listenEvent, type HostEvent } from '../bridge';
import { sharedFacts } from '../config';
import type { DownloadEvent } from './progress';
import type { Installation, UpdateHost } from './store';

interface ProgressPayload {
  rid: number;
  event: DownloadEvent['event'];
  data?: Record<string, unknown>;
}

/** The updater, app and process facilities of the host. */
export const hostUpdater: UpdateHost = {
  async installation() {
    const info = await callHost('device_info');
    return info.installation === 'package' || info.installation === 'archive' ? (info.installation as Installation) : 'build';
  },
  check: () => callHost('updater.check'),
  version: () => callHost('app.version'),
  async downloadAndInstall(handle, onEvent) {
    const unlisten = await listenEvent<ProgressPayload>(sharedFacts.ipc.events.updateProgress.name, ({ payload }: HostEvent<ProgressPayload>) => {
      if (payload?.rid === handle.rid) onEvent({ event: payload.event, data: payload.data ?? {} } as DownloadEvent);
    });
    try {
      await callHost('updater.download_and_install', { rid: handle.rid });
    } finally {
      unlisten();
    }
  },
  async restart() {
    await callHost('process.restart');
  },
};
