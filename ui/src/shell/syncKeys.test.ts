import { describe, expect, it } from 'vitest';
import { syncKeyFor, type SyncKey } from './syncKeys';

function key(k: string, target: EventTarget | null = document.body, extra: Partial<SyncKey> = {}): SyncKey {
  return { key: k, target, metaKey: false, ctrlKey: false, altKey: false, shiftKey: false, ...extra };
}

describe('timing keys', () => {
  const field = document.createElement('textarea');
  const button = document.createElement('button');
  const slider = Object.assign(document.createElement('input'), { type: 'range' });

  it.each<[string, SyncKey, 'write' | 'lines' | 'words', unknown]>([
    ['Space stamps', key(' '), 'lines', { kind: 'tap' }],
    ['Space stamps a word', key(' '), 'words', { kind: 'tap' }],
    ['Backspace takes back', key('Backspace'), 'words', { kind: 'undo' }],
    ['arrows nudge by a tenth', key('ArrowRight'), 'lines', { kind: 'nudge', delta: 0.1 }],
    ['Shift makes it a hundredth', key('ArrowLeft', document.body, { shiftKey: true }), 'lines', { kind: 'nudge', delta: -0.01 }],
    ['up and down select', key('ArrowUp'), 'lines', { kind: 'step', by: -1 }],
    ['Enter plays from the line', key('Enter'), 'lines', { kind: 'enter' }],
    ['P adds a pause', key('p'), 'lines', { kind: 'pause' }],
    ['Escape asks to leave', key('Escape'), 'lines', { kind: 'leave' }],
    ['Escape leaves the writing step too', key('Escape'), 'write', { kind: 'leave' }],
    ['no taps while writing', key(' '), 'write', null],
    ['a text field keeps its keys, Escape included', key('Escape', field), 'write', null],
    ['a focused button keeps Space', key(' ', button), 'lines', null],
    ['a focused button leaves the arrows', key('ArrowLeft', button), 'lines', { kind: 'nudge', delta: -0.1 }],
    ['a slider keeps its arrows', key('ArrowLeft', slider), 'lines', null],
    ['no nudging words', key('ArrowLeft'), 'words', null],
    ['modifiers leave keys alone', key(' ', document.body, { ctrlKey: true }), 'lines', null],
  ])('%s', (_name, pressed, phase, expected) => {
    expect(syncKeyFor(pressed, phase)).toEqual(expected);
  });
});
