import { isTextTarget, keysKeptBy, type ShortcutKey } from './shortcuts';

/** The keys of the timing view, under the same focus rules as the window's other shortcuts. */

export type SyncKeyAction =
  | { kind: 'tap' }
  | { kind: 'undo' }
  | { kind: 'nudge'; delta: number }
  | { kind: 'step'; by: 1 | -1 }
  | { kind: 'enter' }
  | { kind: 'pause' }
  | { kind: 'leave' };

export interface SyncKey extends ShortcutKey {
  shiftKey: boolean;
}

/** What a key press does while lyrics are being timed; null leaves it alone. */
export function syncKeyFor(key: SyncKey, phase: 'write' | 'lines' | 'words'): SyncKeyAction | null {
  if (key.metaKey || key.ctrlKey || key.altKey) return null;
  // A focused text field keeps every key; the writing step handles Escape in its own field.
  if (isTextTarget(key.target)) return null;
  if (key.key === 'Escape' || key.key === 'Esc') return { kind: 'leave' };
  if (phase === 'write' || keysKeptBy(key.target).has(key.key)) return null;
  switch (key.key) {
    case ' ':
    case 'Spacebar':
      return { kind: 'tap' };
    case 'Backspace':
      return { kind: 'undo' };
    case 'Enter':
      return { kind: 'enter' };
    case 'ArrowLeft':
    case 'ArrowRight': {
      if (phase !== 'lines') return null;
      const size = key.shiftKey ? 0.01 : 0.1;
      return { kind: 'nudge', delta: key.key === 'ArrowLeft' ? -size : size };
    }
    case 'ArrowUp':
    case 'ArrowDown':
      return phase === 'lines' ? { kind: 'step', by: key.key === 'ArrowUp' ? -1 : 1 } : null;
    case 'p':
    case 'P':
      return phase === 'lines' ? { kind: 'pause' } : null;
    default:
      return null;
  }
}

export interface SyncKeyHandlers {
  phase(): 'write' | 'lines' | 'words' | null;
  run(action: SyncKeyAction): void;
}

/** Listens for the timing keys on `target` while a timing is on screen; returns the stop action. */
export function installSyncKeys(target: Pick<Document, 'addEventListener' | 'removeEventListener'>, handlers: SyncKeyHandlers): () => void {
  const onKey = (event: KeyboardEvent) => {
    const phase = handlers.phase();
    if (phase === null) return;
    const action = syncKeyFor(event, phase);
    if (!action) return;
    event.preventDefault();
    // The window's own shortcuts (play/pause, seeking) must not see a key the timing took.
    event.stopImmediatePropagation();
    handlers.run(action);
  };
  // Capture phase, so the timing answers first.
  target.addEventListener('keydown', onKey as EventListener, true);
  return () => target.removeEventListener('keydown', onKey as EventListener, true);
}
