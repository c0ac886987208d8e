/** The object the desktop host injects before any page script runs. */
export interface HostEvent<T = unknown> {
  event: string;
  payload: T;
}

export interface CantoraIpc {
  label: string;
  /** The host's name for itself in error reports ("cantora-webkit"). */
  runtime: string;
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (event: HostEvent) => void): Promise<number> | number;
  unlisten(id: number): Promise<void> | void;
  emit(event: string, payload: unknown, targetLabel?: string): Promise<void> | void;
}

declare global {
  interface Window {
    __CANTORA_IPC__?: CantoraIpc;
  }
}

export function ipc(): CantoraIpc | undefined {
  return typeof window === 'undefined' ? undefined : window.__CANTORA_IPC__;
}
