import { createStore, type StoreApi } from 'zustand/vanilla';
import type { WireUpdateOffer } from '../bridge';
import { updateFailure, type UpdateFailure, type UpdateStep } from './failure';
import { START_TALLY, tallyDownload, type DownloadEvent } from './progress';

export type UpdateStatus = 'idle' | 'checking' | 'available' | 'none' | 'downloading' | 'error';

/** What the host's updater answers for an offered release: the bridge's wire type, under the flow's name. */
export type UpdateHandle = WireUpdateOffer;

/** The host facilities the update flow uses. */
/** How this copy was installed: a package manager's, a release archive's (updates itself) or a build tree. */
export type Installation = 'package' | 'archive' | 'build';

export interface UpdateHost {
  installation(): Promise<Installation>;
  check(): Promise<UpdateHandle | null>;
  version(): Promise<string>;
  downloadAndInstall(handle: UpdateHandle, onEvent: (event: DownloadEvent) => void): Promise<void>;
  restart(): Promise<void>;
}

export interface UpdateState {
  status: UpdateStatus;
  current: string;
  version: string | null;
  progress: number;
  dismissed: boolean;
  /** Why the last check or install failed while `status` is "error", else null. */
  failure: UpdateFailure | null;
  /** Which step failed while `status` is "error"; after a failed install the bar offers to try again. */
  failedStep: UpdateStep | null;
  /** A package manager updates this copy: no checks, the version row says where updates come from. */
  packaged: boolean;
  /** Asks the host how this copy was installed (once; checks wait for it). */
  readInstallation(): Promise<void>;
  /** Ignored outside the host, for a packaged copy and while a check or a download runs. */
  check(): Promise<void>;
  /** Downloads, verifies and installs the pending update, then restarts; only with a pending update, also
   * again after a failed install. */
  install(): Promise<void>;
  dismiss(): void;
}

export type UpdateStore = StoreApi<UpdateState>;

export interface UpdateDeps {
  host: UpdateHost | null; // null outside the host
  builtVersion: string;
}

/** The update flow of the main window; failures of any step end in "error" with the kind of failure. */
export function createUpdateStore({ host, builtVersion }: UpdateDeps): UpdateStore {
  let pending: UpdateHandle | null = null;
  let installation: Promise<void> | null = null;
  let installationKnown = false;
  return createStore<UpdateState>()((set, get) => ({
    status: 'idle',
    current: builtVersion,
    version: null,
    progress: 0,
    dismissed: false,
    failure: null,
    failedStep: null,
    packaged: false,

    readInstallation() {
      installation ??= host
        ? host
            .installation()
            .then(
              (kind) => set({ packaged: kind === 'package' }),
              () => undefined, // unknown: checks go on as for an archive
            )
            .finally(() => (installationKnown = true))
        : Promise.resolve();
      return installation;
    },

    async check() {
      const { status, packaged } = get();
      if (!host || packaged || status === 'checking' || status === 'downloading') return;
      set({ status: 'checking', failure: null, failedStep: null });
      if (!installationKnown) await get().readInstallation();
      if (get().packaged) {
        set({ status: 'idle' });
        return;
      }
      try {
        const [handle, running] = await Promise.all([host.check(), host.version()]);
        pending = handle;
        set(handle ? { status: 'available', current: running, version: handle.version } : { status: 'none', current: running, version: null });
      } catch (error) {
        set({ status: 'error', failure: updateFailure(error, 'check'), failedStep: 'check' });
      }
    },

    async install() {
      const handle = pending;
      if (!host || !handle || get().status === 'downloading') return;
      set({ status: 'downloading', progress: 0, failure: null, failedStep: null });
      let tally = START_TALLY;
      try {
        await host.downloadAndInstall(handle, (event) => {
          tally = tallyDownload(tally, event);
          if (tally.progress !== get().progress) set({ progress: tally.progress });
        });
        await host.restart();
      } catch (error) {
        set({ status: 'error', failure: updateFailure(error, 'install'), failedStep: 'install' });
      }
    },

    dismiss() {
      set({ dismissed: true });
    },
  }));
}
