/** Keyboard shortcuts of the main window: pure decision plus a small installer. */

export const SEEK_STEP_S = 5;
export const SEEK_END_MARGIN_S = 0.5;
export const OFFSET_STEP_S = 0.25;

export interface ShortcutKey {
  key: string;
  target: EventTarget | null;
  metaKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  /** A key pressed while an input method composes text belongs to the input method. */
  isComposing?: boolean;
}

export interface ShortcutContext {
  /** Duration of the current track in seconds, or null when nothing plays. */
  duration: number | null;
  /** Current playback position in seconds. */
  position: number;
  /** Song key of the current track, or null. */
  songKey: string | null;
  /** Stored offset of the current song (0 when none). */
  offset: number;
}

export type ShortcutAction =
  | { kind: 'closePanel' }
  | { kind: 'playPause' }
  | { kind: 'seek'; position: number }
  | { kind: 'offset'; songKey: string; value: number };

const TEXT_INPUT_TYPES = new Set([
  'text', 'search', 'email', 'password', 'url', 'tel', 'number', 'date', 'datetime-local', 'month', 'time', 'week',
]);

/** True for elements that take typed text, where keys must reach the element untouched. */
export function isTextTarget(target: EventTarget | null): boolean {
  if (!target || typeof (target as Element).tagName !== 'string') return false;
  const el = target as HTMLElement;
  const tag = el.tagName.toLowerCase();
  if (tag === 'textarea') return true;
  if (tag === 'input') return TEXT_INPUT_TYPES.has(((el as HTMLInputElement).type || 'text').toLowerCase());
  if (el.isContentEditable) return true;
  const editable = el.getAttribute?.('contenteditable');
  return editable !== null && editable !== undefined && editable !== 'false';
}

const ARROWS = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown'];
const ACTIVATE = [' ', 'Spacebar', 'Enter'];
const SCROLL = [' ', 'Spacebar', 'ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home', 'End'];

/**
 * The keys a focused control uses itself, nearest match first: a button keeps Space and Enter, a slider or a
 * select its arrows, an open panel (a dialog) the keys that scroll it. Every other key stays a shortcut.
 * A lyric line (`data-global-keys`) keeps only Enter, which seeks to it.
 */
const CONTROL_KEYS: ReadonlyArray<readonly [selector: string, keys: readonly string[]]> = [
  ['[data-global-keys]', ['Enter']],
  ['input[type="range"], [role="slider"], [role="spinbutton"], [role="scrollbar"]', [...ARROWS, 'Home', 'End', 'PageUp', 'PageDown']],
  [
    'select, [role="listbox"], [role="combobox"], [role="option"], [role="menu"], [role="menuitem"], [role="tab"], ' +
      '[role="radio"], input[type="radio"]',
    [...ARROWS, ...ACTIVATE, 'Home', 'End'],
  ],
  ['input[type="checkbox"], [role="checkbox"], [role="switch"]', [' ', 'Spacebar']],
  ['button, summary, input, [role="button"]', ACTIVATE],
  ['a[href]', ['Enter']],
  ['[role="dialog"]', SCROLL],
];

/** The keys the focused target keeps for itself (empty for plain content outside any control). */
export function keysKeptBy(target: EventTarget | null): ReadonlySet<string> {
  if (!target || typeof (target as Element).closest !== 'function') return new Set();
  const el = target as Element;
  let best: { depth: number; keys: readonly string[] } | null = null;
  for (const [selector, keys] of CONTROL_KEYS) {
    const owner = el.closest(selector);
    if (!owner) continue;
    const depth = depthBetween(el, owner);
    if (best === null || depth < best.depth) best = { depth, keys };
  }
  return new Set(best?.keys ?? []);
}

function depthBetween(from: Element, ancestor: Element): number {
  let depth = 0;
  for (let node: Element | null = from; node && node !== ancestor; node = node.parentElement) depth += 1;
  return depth;
}

/** Clamps a seek target to [0, duration − 0.5]; a duration of 0 means the player gave none, so no upper limit. */
export function clampSeek(position: number, duration: number): number {
  const upper = duration > 0 ? Math.min(position, duration - SEEK_END_MARGIN_S) : position;
  return Math.max(0, upper);
}

/** Decides what a key press does; null means the key is left alone. */
export function shortcutFor(key: ShortcutKey, ctx: ShortcutContext): ShortcutAction | null {
  if (key.metaKey || key.ctrlKey || key.altKey || key.isComposing) return null;
  // Escape closes a panel from every field, text fields included; every other key types into those.
  if (key.key === 'Escape' || key.key === 'Esc') return { kind: 'closePanel' };
  if (isTextTarget(key.target)) return null;
  if (keysKeptBy(key.target).has(key.key)) return null;
  switch (key.key) {
    case ' ':
    case 'Spacebar':
      return { kind: 'playPause' };
    case 'ArrowLeft':
    case 'ArrowRight': {
      if (ctx.duration === null) return null;
      const step = key.key === 'ArrowLeft' ? -SEEK_STEP_S : SEEK_STEP_S;
      return { kind: 'seek', position: clampSeek(ctx.position + step, ctx.duration) };
    }
    case '[':
    case ']': {
      if (!ctx.songKey) return null;
      const step = key.key === '[' ? -OFFSET_STEP_S : OFFSET_STEP_S;
      return { kind: 'offset', songKey: ctx.songKey, value: ctx.offset + step };
    }
    default:
      return null;
  }
}

export interface ShortcutHandlers {
  context(): ShortcutContext;
  closePanel(): void;
  playPause(): void;
  seek(position: number): void;
  setOffset(songKey: string, value: number): void;
}

/** Listens for key presses on `target` and runs the matching action; returns the stop action. */
export function installShortcuts(target: Pick<Document, 'addEventListener' | 'removeEventListener'>, handlers: ShortcutHandlers): () => void {
  const onKey = (event: KeyboardEvent) => {
    const action = shortcutFor(event, handlers.context());
    if (!action) return;
    switch (action.kind) {
      case 'closePanel':
        // Handled here: a search field must not clear itself as the panel closes.
        event.preventDefault();
        handlers.closePanel();
        break;
      case 'playPause':
        event.preventDefault();
        handlers.playPause();
        break;
      case 'seek':
        event.preventDefault();
        handlers.seek(action.position);
        break;
      case 'offset':
        handlers.setOffset(action.songKey, action.value);
        break;
    }
  };
  target.addEventListener('keydown', onKey as EventListener);
  return () => target.removeEventListener('keydown', onKey as EventListener);
}
