import { afterEach, describe, expect, it, vi } from 'vitest';
import { armWindowDrag } from './drag';

describe('window drag from the top bar', () => {
  const bar = document.createElement('header');
  const title = document.createElement('span');
  const button = document.createElement('button');
  bar.append(title, button);
  document.body.append(bar);
  afterEach(() => vi.restoreAllMocks());

  function arm(target: Element, buttonNumber = 0) {
    const startMove = vi.fn();
    const event = { button: buttonNumber, target, preventDefault: vi.fn() };
    armWindowDrag({ event, doc: document, startMove });
    return { startMove, event };
  }
  const move = (buttons: number) => document.dispatchEvent(new MouseEvent('mousemove', { buttons, bubbles: true }));
  const release = () => document.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));

  it('never starts a move for a quick click, even when the pointer moves afterwards', () => {
    const { startMove } = arm(title);
    release();
    move(0);
    move(1);
    expect(startMove).not.toHaveBeenCalled();
  });

  it('starts one move on the first motion with the button held', () => {
    const { startMove, event } = arm(title);
    expect(event.preventDefault).toHaveBeenCalled();
    expect(startMove).not.toHaveBeenCalled();
    move(1);
    move(1);
    release();
    expect(startMove).toHaveBeenCalledTimes(1);
  });

  it('does not start when the first motion comes with the button already up', () => {
    const { startMove } = arm(title);
    move(0);
    move(1);
    expect(startMove).not.toHaveBeenCalled();
  });

  it('ignores presses on controls and with other buttons', () => {
    const onControl = arm(button);
    const secondary = arm(title, 2);
    move(1);
    expect(onControl.startMove).not.toHaveBeenCalled();
    expect(onControl.event.preventDefault).not.toHaveBeenCalled();
    expect(secondary.startMove).not.toHaveBeenCalled();
  });
});

describe('startWindowDrag in the host', () => {
  afterEach(() => {
    delete window.__CANTORA_IPC__;
    vi.resetModules();
  });

  it('asks the host for a move only after a motion with the button held, never for a click', async () => {
    const invoke = vi.fn(async () => null);
    window.__CANTORA_IPC__ = { label: 'main', runtime: 'test-host', invoke, listen: () => 1, unlisten: () => undefined, emit: vi.fn() };
    vi.resetModules();
    const { startWindowDrag } = await import('./drag');
    const target = document.createElement('span');
    document.body.append(target);
    const down = (): Parameters<typeof startWindowDrag>[0] => {
      const nativeEvent = new MouseEvent('mousedown', { button: 0, buttons: 1, cancelable: true });
      Object.defineProperty(nativeEvent, 'target', { value: target });
      return { nativeEvent, button: 0, target, preventDefault: () => nativeEvent.preventDefault() } as never;
    };

    startWindowDrag(down());
    document.dispatchEvent(new MouseEvent('mouseup'));
    document.dispatchEvent(new MouseEvent('mousemove', { buttons: 0 }));
    expect(invoke).not.toHaveBeenCalled();

    startWindowDrag(down());
    document.dispatchEvent(new MouseEvent('mousemove', { buttons: 1 }));
    expect(invoke).toHaveBeenCalledWith('window.start_dragging', {});
    target.remove();
  });
});
