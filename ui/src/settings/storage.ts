import type { PersistStorage, StorageValue } from 'zustand/middleware';
import { storageSpace } from '../bridge';

/** The few members of Web Storage the settings record needs. */
export interface StringStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

/**
 * A persist storage over string storage that never throws: a read that fails or holds
 * invalid JSON counts as nothing stored, and a write that fails is dropped so the store
 * keeps working in memory.
 */
export function safeJsonStorage<S>(getStorage: () => StringStorage | null | undefined): PersistStorage<S> {
  const storage = (): StringStorage | null => {
    try {
      return getStorage() ?? null;
    } catch {
      return null;
    }
  };
  return {
    getItem(name) {
      try {
        const text = storage()?.getItem(name);
        if (text == null) return null;
        return JSON.parse(text) as StorageValue<S>;
      } catch {
        return null;
      }
    },
    setItem(name, value) {
      try {
        storage()?.setItem(name, JSON.stringify(value));
        storageSpace.noteWrite();
      } catch {
        // Storage full or unavailable: this run keeps the change in memory only.
      }
    },
    removeItem() {
      // The settings record is never removed.
    },
  };
}

/** The window's local storage, or null where there is none. */
export function browserLocalStorage(): StringStorage | null {
  return typeof window === 'undefined' ? null : window.localStorage;
}
