import { describe, expect, it, vi } from 'vitest';
import { installShortcuts, shortcutFor, type ShortcutContext, type ShortcutKey } from './shortcuts';

const playing: ShortcutContext = { duration: 200, position: 100, songKey: 'song|artist|200', offset: 0 };
const idle: ShortcutContext = { duration: null, position: 0, songKey: null, offset: 0 };

function key(k: string, extra: Partial<ShortcutKey> = {}): ShortcutKey {
  return { key: k, target: document.body, metaKey: false, ctrlKey: false, altKey: false, ...extra };
}

describe('shortcutFor', () => {
  it.each([
    ['Escape', playing, { kind: 'closePanel' }],
    [' ', playing, { kind: 'playPause' }],
    [' ', idle, { kind: 'playPause' }],
    ['ArrowLeft', idle, null],
    ['ArrowRight', idle, null],
    ['ArrowRight', { ...playing, position: 198 }, { kind: 'seek', position: 199.5 }],
    ['ArrowLeft', { ...playing, position: 3 }, { kind: 'seek', position: 0 }],
    ['ArrowLeft', { ...playing, position: 60 }, { kind: 'seek', position: 55 }],
    ['ArrowRight', { ...playing, duration: 0, position: 12 }, { kind: 'seek', position: 17 }],
    ['[', playing, { kind: 'offset', songKey: 'song|artist|200', value: -0.25 }],
    [']', { ...playing, offset: 0.5 }, { kind: 'offset', songKey: 'song|artist|200', value: 0.75 }],
    [']', idle, null],
    ['a', playing, null],
  ] as const)('%j with %j gives %j', (k, ctx, expected) => {
    expect(shortcutFor(key(k), ctx)).toEqual(expected);
  });

  it.each([['metaKey'], ['ctrlKey'], ['altKey']] as const)('ignores keys held with %s', (mod) => {
    expect(shortcutFor(key(' ', { [mod]: true }), playing)).toBeNull();
    expect(shortcutFor(key('ArrowRight', { [mod]: true }), playing)).toBeNull();
  });

  it('ignores every key but Escape typed into text fields, text areas and editable elements', () => {
    const text = document.createElement('input');
    const area = document.createElement('textarea');
    const editable = document.createElement('div');
    editable.setAttribute('contenteditable', 'true');
    for (const target of [text, area, editable]) {
      expect(shortcutFor(key(' ', { target }), playing)).toBeNull();
      expect(shortcutFor(key(']', { target }), playing)).toBeNull();
      expect(shortcutFor(key('Escape', { target }), playing)).toEqual({ kind: 'closePanel' });
    }
  });

  function control(html: string): HTMLElement {
    const holder = document.createElement('div');
    holder.innerHTML = html;
    return holder.querySelector('[data-target]') ?? (holder.firstElementChild as HTMLElement);
  }

  // What a focused control keeps; every other shortcut key still works on it.
  const SHORTCUT_KEYS = [' ', 'ArrowLeft', 'ArrowRight', '[', ']'];
  it.each([
    ['a button', '<button>+0.25</button>', [' ']],
    ['an element with the button role', '<div role="button" tabindex="0"></div>', [' ']],
    ['a checkbox', '<input type="checkbox">', [' ']],
    ['a colour input', '<input type="color">', [' ']],
    ['a link', '<a href="#x">x</a>', []],
    ['a range slider', '<input type="range">', ['ArrowLeft', 'ArrowRight']],
    ['an element with the slider role', '<div role="slider" tabindex="0"></div>', ['ArrowLeft', 'ArrowRight']],
    ['a select', '<select><option>a</option></select>', [' ', 'ArrowLeft', 'ArrowRight']],
    ['a radio button', '<input type="radio">', [' ', 'ArrowLeft', 'ArrowRight']],
    ['plain text inside an open panel', '<div role="dialog"><p data-target>hi</p></div>', [' ']],
    ['a button inside an open panel', '<div role="dialog"><button data-target>x</button></div>', [' ']],
    ['the icon inside a button', '<button><svg data-target></svg></button>', [' ']],
    ['a lyric line', '<div role="button" tabindex="0" data-global-keys><span data-target>word</span></div>', []],
  ])('on %s keeps only the keys it uses, and Escape still closes the panel', (_name, html, kept) => {
    const target = control(html);
    for (const k of SHORTCUT_KEYS) {
      const action = shortcutFor(key(k, { target }), playing);
      if (kept.includes(k)) expect(action, k).toBeNull();
      else expect(action, k).toEqual(shortcutFor(key(k), playing));
    }
    expect(shortcutFor(key('Escape', { target }), playing)).toEqual({ kind: 'closePanel' });
  });

  it('applies the shortcuts on plain content outside the panels', () => {
    const text = control('<main><p data-target>line</p></main>');
    expect(shortcutFor(key(' ', { target: text }), playing)).toEqual({ kind: 'playPause' });
    expect(shortcutFor(key('ArrowRight', { target: text }), playing)).toEqual({ kind: 'seek', position: 105 });
  });
});

describe('installShortcuts', () => {
  function setUp(ctx: ShortcutContext) {
    const offsets = new Map<string, number>();
    const handlers = {
      context: () => ({ ...ctx, offset: offsets.get(ctx.songKey ?? '') ?? 0 }),
      closePanel: vi.fn(),
      playPause: vi.fn(),
      seek: vi.fn(),
      setOffset: vi.fn((k: string, v: number) => void offsets.set(k, v)),
    };
    const stop = installShortcuts(document, handlers);
    return { handlers, offsets, stop };
  }

  function press(k: string, target: EventTarget = document.body): KeyboardEvent {
    const event = new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true });
    target.dispatchEvent(event);
    return event;
  }

  it('stores 0.75 s after "]" is pressed three times on a song with no offset', () => {
    const { offsets, stop } = setUp(playing);
    press(']');
    press(']');
    press(']');
    expect(offsets.get('song|artist|200')).toBe(0.75);
    stop();
  });

  it('prevents the default of Space and toggles playback, but lets Space type a blank into a text field', () => {
    const { handlers, stop } = setUp(playing);
    const input = document.createElement('input');
    document.body.append(input);
    const typed = press(' ', input);
    expect(typed.defaultPrevented).toBe(false);
    expect(handlers.playPause).not.toHaveBeenCalled();
    const toggled = press(' ');
    expect(toggled.defaultPrevented).toBe(true);
    expect(handlers.playPause).toHaveBeenCalledTimes(1);
    input.remove();
    stop();
  });

  it('prevents the default of an arrow-key seek, so the page does not scroll as the song jumps', () => {
    const { handlers, stop } = setUp(playing);
    expect(press('ArrowRight').defaultPrevented).toBe(true);
    expect(press('ArrowLeft').defaultPrevented).toBe(true);
    expect(handlers.seek).toHaveBeenCalledTimes(2);
    stop();
  });

  it.each([
    ['a text field', () => Object.assign(document.createElement('input'), { type: 'text' })],
    ['a search box', () => Object.assign(document.createElement('input'), { type: 'search' })],
    ['a text area', () => document.createElement('textarea')],
    ['an editable element', () => Object.assign(document.createElement('div'), { contentEditable: 'true' })],
  ])('closes the panel on Escape typed into %s, and handles the key there', (_name, make) => {
    const { handlers, stop } = setUp(playing);
    const field = make();
    document.body.append(field);
    expect(press('Escape', field).defaultPrevented).toBe(true);
    expect(handlers.closePanel).toHaveBeenCalledTimes(1);
    expect(press(']', field).defaultPrevented).toBe(false);
    expect(handlers.setOffset).not.toHaveBeenCalled();
    field.remove();
    stop();
  });

  it('leaves Escape to the input method while it composes text', () => {
    const { handlers, stop } = setUp(playing);
    const event = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true, isComposing: true });
    document.body.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(false);
    expect(handlers.closePanel).not.toHaveBeenCalled();
    stop();
  });

  it('lets a focused slider and checkbox take their keys: nothing is prevented, nothing seeks or toggles', () => {
    const { handlers, stop } = setUp(playing);
    const slider = document.createElement('input');
    slider.type = 'range';
    const box = document.createElement('input');
    box.type = 'checkbox';
    document.body.append(slider, box);
    expect(press('ArrowRight', slider).defaultPrevented).toBe(false);
    expect(press(' ', box).defaultPrevented).toBe(false);
    expect(handlers.seek).not.toHaveBeenCalled();
    expect(handlers.playPause).not.toHaveBeenCalled();
    slider.remove();
    box.remove();
    stop();
  });

  it('closes the panel on Escape and stops listening after the stop action', () => {
    const { handlers, stop } = setUp(playing);
    press('Escape');
    expect(handlers.closePanel).toHaveBeenCalledTimes(1);
    stop();
    press('Escape');
    press('ArrowRight');
    expect(handlers.closePanel).toHaveBeenCalledTimes(1);
    expect(handlers.seek).not.toHaveBeenCalled();
  });
});
