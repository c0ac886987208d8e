import { createElement, type ComponentType, type ReactNode } from 'react';

/** A place a feature plugs into: holds the fallback until something is plugged in (null restores it). */
export interface Slot<T> {
  get(): T;
  set(next: T | null): void;
}

export function createSlot<T>(fallback: T): Slot<T> {
  let current = fallback;
  return {
    get: () => current,
    set: (next) => {
      current = next ?? fallback;
    },
  };
}

/** A view slot: renders the plugged-in view, or nothing until one is plugged in (before the first render). */
export interface ViewSlot {
  (): ReactNode;
  set(view: ComponentType | null): void;
}

export function createViewSlot(): ViewSlot {
  const slot = createSlot<ComponentType | null>(null);
  const view = () => {
    const plugged = slot.get();
    return plugged ? createElement(plugged) : null;
  };
  return Object.assign(view, { set: slot.set });
}
