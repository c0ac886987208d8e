import { callHost, inHost } from '../bridge';
import { t } from '../settings';

export interface DeviceDescription {
  name: string;
  platform: string;
}

/** What the phone app is told about this computer: the host's `device_info`, or the browser preview's own. */
export async function deviceDescription(): Promise<DeviceDescription> {
  if (inHost) {
    const info = await callHost('device_info');
    return { name: String(info?.name ?? 'Cantora'), platform: String(info?.platform ?? 'windows') };
  }
  const mac = typeof navigator !== 'undefined' && /mac/i.test(navigator.userAgent ?? '');
  return { name: t('login.browserDevice'), platform: mac ? 'macos' : 'windows' };
}
