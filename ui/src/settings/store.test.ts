import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  createSettingsStore, defaultSettings, SETTINGS_FIELDS, SETTINGS_KEY, DEFAULT_CUSTOM, DEFAULT_ROWS,
  type SettingsRecord, type StringStorage,
} from '.';

/** An in-memory string storage that records writes. */
function memoryStorage(initial?: unknown): StringStorage & { writes: string[]; data: Map<string, string> } {
  const data = new Map<string, string>();
  if (initial !== undefined) data.set(SETTINGS_KEY, typeof initial === 'string' ? initial : JSON.stringify(initial));
  const writes: string[] = [];
  return {
    data,
    writes,
    getItem: (key) => data.get(key) ?? null,
    setItem: (key, value) => {
      writes.push(value);
      data.set(key, value);
    },
  };
}

function stored(storage: { data: Map<string, string> }): { state: Record<string, unknown>; version: unknown } {
  return JSON.parse(storage.data.get(SETTINGS_KEY) ?? 'null');
}

const v1State = {
  theme: 'matcha',
  custom: { bg: '#101010', text: '#EEEEEE', sung: '#FF0000' },
  alpha: 60,
  fontSize: 40,
  align: 'left',
  rows: [['rom', false], ['tr', false], ['orig', false]],
  ruby: false,
  marks: false,
  analysisOn: false,
  offsets: { 'song|artist|200': 0.5 },
  gloss: 'en',
  uiLang: 'ja',
  langOverrides: { 'song|artist|200': 'ko' },
};

describe('defaults from the system language', () => {
  it.each([
    ['zh-HK', 'zh-TW', 'zh-TW'],
    ['zh-TW', 'zh-TW', 'zh-TW'],
    ['zh-SG', 'zh-CN', 'zh-CN'],
    ['zh-Hans-CN', 'zh-CN', 'zh-CN'],
    ['zh-CN', 'zh-CN', 'zh-CN'],
    ['fr-FR', 'en', 'zh-TW'],
    ['ja-JP', 'ja', 'ja'],
    ['ko-KR', 'ko', 'ko'],
    ['es-419', 'es', 'es'],
    ['vi-VN', 'vi', 'vi'],
    ['en-GB', 'en', 'en'],
  ])('%s gives uiLang %s and gloss %s', (tag, uiLang, gloss) => {
    const store = createSettingsStore({ storage: () => memoryStorage(), systemLanguage: tag });
    expect(store.getState().uiLang).toBe(uiLang);
    expect(store.getState().gloss).toBe(gloss);
  });

  it('starts with the default record when nothing is stored, and writes nothing', () => {
    const storage = memoryStorage();
    const state = createSettingsStore({ storage: () => storage, systemLanguage: 'en-US' }).getState();
    expect(state).toMatchObject({
      theme: 'strawberry', custom: DEFAULT_CUSTOM, alpha: 88, fontSize: 34, align: 'center',
      rows: DEFAULT_ROWS, ruby: true, marks: true, analysisOn: true, offsets: {}, langOverrides: {},
    });
    expect(storage.writes).toEqual([]);
  });
});

describe('reading the stored record', () => {
  it('migrates version 1: resets rows, ruby, marks and analysisOn, keeps the rest, rewrites as 2', () => {
    const storage = memoryStorage({ state: v1State, version: 1 });
    const state = createSettingsStore({ storage: () => storage, systemLanguage: 'en' }).getState();
    expect(state.rows).toEqual([['orig', true], ['tr', true], ['rom', false]]);
    expect([state.ruby, state.marks, state.analysisOn]).toEqual([true, true, true]);
    expect(state).toMatchObject({
      theme: 'matcha', custom: v1State.custom, alpha: 60, fontSize: 40, align: 'left',
      offsets: v1State.offsets, gloss: 'en', uiLang: 'ja', langOverrides: v1State.langOverrides,
    });
    expect(storage.writes).toHaveLength(1);
    const written = stored(storage);
    expect(written.version).toBe(2);
    expect(written.state.rows).toEqual([['orig', true], ['tr', true], ['rom', false]]);
    expect(written.state.theme).toBe('matcha');
  });

  it('keeps a newer version’s state unchanged and rewrites it as version 2', () => {
    const storage = memoryStorage({ state: v1State, version: 3 });
    const state = createSettingsStore({ storage: () => storage, systemLanguage: 'en' }).getState();
    expect(state.rows).toEqual(v1State.rows);
    expect(state.ruby).toBe(false);
    expect(stored(storage).version).toBe(2);
  });

  it.each([
    ['version 2', { state: v1State, version: 2 }],
    ['no version', { state: v1State }],
    ['a non-number version', { state: v1State, version: '1' }],
  ])('takes a record with %s as it is and does not rewrite it', (_label, record) => {
    const storage = memoryStorage(record);
    const state = createSettingsStore({ storage: () => storage, systemLanguage: 'en' }).getState();
    expect(state.rows).toEqual(v1State.rows);
    expect(state.ruby).toBe(false);
    expect(storage.writes).toEqual([]);
  });

  it('fills fields missing from the stored state with their defaults', () => {
    const { custom: _c, langOverrides: _l, ...partial } = v1State;
    const storage = memoryStorage({ state: partial, version: 2 });
    const state = createSettingsStore({ storage: () => storage, systemLanguage: 'en' }).getState();
    expect(state.langOverrides).toEqual({});
    expect(state.custom).toEqual(DEFAULT_CUSTOM);
    expect(state.theme).toBe('matcha');
  });

  it.each([
    ['theme', 'neon', 'strawberry'],
    ['alpha', 'lots', 88],
    ['alpha', 140, 88],
    ['alpha', 0, 0],
    ['fontSize', 'big', 34],
    ['fontSize', null, 34],
    ['align', 'right', 'center'],
    ['ruby', 'yes', true],
    ['uiLang', 'fr', 'en'],
    ['gloss', 42, 'zh-TW'],
    ['rows', [['orig', true]], DEFAULT_ROWS],
    ['rows', [['orig', true], ['orig', true], ['rom', true]], DEFAULT_ROWS],
    ['offsets', { a: 0.25, b: 'x', c: null }, { a: 0.25 }],
    ['langOverrides', { a: 'ja', b: '', c: 3 }, { a: 'ja' }],
    ['custom', { bg: '#abc', text: 'white', sung: '#7FE0C2' }, { bg: '#abc', text: '#F2F4F8', sung: '#7FE0C2' }],
  ])('a stored %s of %j falls back to %j', (field, value, expected) => {
    const storage = memoryStorage({ state: { [field]: value }, version: 2 });
    const state = createSettingsStore({ storage: () => storage, systemLanguage: 'fr-FR' }).getState();
    expect(state[field as keyof typeof state]).toEqual(expected);
  });

  it.each([
    ['invalid JSON', () => memoryStorage('{"state": {"theme": "milk"'), 'fr-FR'],
    ['a JSON string', () => memoryStorage('"milk"'), 'fr-FR'],
    ['a JSON null', () => memoryStorage('null'), 'fr-FR'],
  ])('counts %s as nothing stored', (_label, makeStorage, tag) => {
    const storage = makeStorage();
    const store = createSettingsStore({ storage: () => storage, systemLanguage: tag });
    expect(store.getState().theme).toBe('strawberry');
    store.getState().set({ theme: 'milk' });
    expect(stored(storage)).toMatchObject({ state: { theme: 'milk' }, version: 2 });
  });

  it('works in memory when storage throws on every access', () => {
    const throwing: StringStorage = {
      getItem: () => { throw new Error('SecurityError'); },
      setItem: () => { throw new Error('QuotaExceededError'); },
    };
    const store = createSettingsStore({ storage: () => throwing, systemLanguage: 'ja-JP' });
    expect(store.getState().uiLang).toBe('ja');
    store.getState().set({ fontSize: 40 });
    store.getState().setOffset('k', 0.25);
    expect(store.getState().fontSize).toBe(40);
    expect(store.getState().offsets).toEqual({ k: 0.25 });
  });

  it('works in memory when there is no storage at all', () => {
    const store = createSettingsStore({ storage: () => { throw new Error('no storage'); }, systemLanguage: 'en' });
    store.getState().set({ theme: 'honey' });
    expect(store.getState().theme).toBe('honey');
  });
});

describe('operations', () => {
  let storage: ReturnType<typeof memoryStorage>;
  beforeEach(() => {
    storage = memoryStorage();
  });
  const makeStore = () => createSettingsStore({ storage: () => storage, systemLanguage: 'en' });

  it('set replaces top-level fields whole and writes the record with version 2 after every change', () => {
    const store = makeStore();
    store.getState().set({ custom: { bg: '#000000', text: '#ffffff', sung: '#ff0000' }, alpha: 50 });
    store.getState().set({ rows: [['tr', true], ['orig', true], ['rom', false]] });
    expect(storage.writes).toHaveLength(2);
    const written = stored(storage);
    expect(written.version).toBe(2);
    expect(Object.keys(written.state)).toEqual([
      'theme', 'custom', 'alpha', 'fontSize', 'align', 'rows', 'ruby', 'marks', 'analysisOn',
      'offsets', 'gloss', 'uiLang', 'langOverrides', 'followAll', 'lyricsFolder', 'reactionMs',
    ]);
    expect(written.state).toMatchObject({
      custom: { bg: '#000000', text: '#ffffff', sung: '#ff0000' }, alpha: 50,
      rows: [['tr', true], ['orig', true], ['rom', false]], theme: 'strawberry',
    });
  });

  it('saves every field and restores each one at the next start', () => {
    // Typed as the record: a field the record gains and this test lacks fails the type check.
    const changed: SettingsRecord = {
      theme: 'custom',
      custom: { bg: '#101010', text: '#EEEEEE', sung: '#FF0000' },
      alpha: 42,
      fontSize: 28,
      align: 'left',
      rows: [['rom', true], ['orig', true], ['tr', false]],
      ruby: false,
      marks: false,
      analysisOn: false,
      offsets: { 'song|artist|200': -0.75 },
      gloss: 'ko',
      uiLang: 'vi',
      langOverrides: { 'song|artist|200': 'ja' },
      followAll: true,
      lyricsFolder: '/home/user/Lyrics',
      reactionMs: 80,
    };
    const defaults = defaultSettings('en');
    for (const field of SETTINGS_FIELDS) expect(changed[field], field).not.toEqual(defaults[field]);

    const storage = memoryStorage();
    createSettingsStore({ storage: () => storage, systemLanguage: 'en' }).getState().set(changed);
    const restarted = createSettingsStore({ storage: () => storage, systemLanguage: 'en' });
    const state = restarted.getState();
    expect(Object.fromEntries(SETTINGS_FIELDS.map((field) => [field, state[field]]))).toEqual(changed);
  });

  it('stores every field the default record has, and nothing else', () => {
    expect([...SETTINGS_FIELDS].sort()).toEqual(Object.keys(defaultSettings('en')).sort());
  });

  it.each([
    [0.0004, undefined],
    [-0.0009, undefined],
    [0.25, 0.25],
    [-0.5, -0.5],
    [0.75, 0.75],
    [0.125, 0.13],
    [-0.125, -0.12],
    [1.005, 1.01],
    [0.0012, 0],
  ])('setOffset with %d stores %j', (seconds, expected) => {
    const store = makeStore();
    store.getState().setOffset('k', 1);
    store.getState().setOffset('k', seconds);
    expect(store.getState().offsets.k).toBe(expected);
    expect(Object.hasOwn(store.getState().offsets, 'k')).toBe(expected !== undefined);
  });

  it('setOffset ignores a value that is not a finite number', () => {
    const store = makeStore();
    store.getState().setOffset('k', 0.5);
    store.getState().setOffset('k', Number.NaN);
    expect(store.getState().offsets).toEqual({ k: 0.5 });
  });

  it.each([
    ['an empty code', ''],
    ['no code', undefined],
    ['null', null],
  ])('setLangOverride with %s removes the key', (_label, code) => {
    const store = makeStore();
    store.getState().setLangOverride('a', 'ja');
    store.getState().setLangOverride('b', 'ko');
    store.getState().setLangOverride('a', code);
    expect(store.getState().langOverrides).toEqual({ b: 'ko' });
    expect(stored(storage).state.langOverrides).toEqual({ b: 'ko' });
  });

  it('reload applies the record another window wrote to the same storage', () => {
    const main = makeStore();
    const overlay = makeStore();
    main.getState().set({ theme: 'milk', ruby: false });
    expect(overlay.getState().theme).toBe('strawberry');
    overlay.getState().reload();
    expect(overlay.getState().theme).toBe('milk');
    expect(overlay.getState().ruby).toBe(false);
  });

  it('reload keeps the current record when the storage cannot be read', () => {
    let broken = false;
    const flaky: StringStorage = {
      getItem: (key) => { if (broken) throw new Error('gone'); return storage.getItem(key); },
      setItem: (key, value) => storage.setItem(key, value),
    };
    const store = createSettingsStore({ storage: () => flaky, systemLanguage: 'en' });
    store.getState().set({ theme: 'honey' });
    broken = true;
    store.getState().reload();
    expect(store.getState().theme).toBe('honey');
  });
});

describe('observation', () => {
  it('a field subscription hears only its field, with the new and previous record', async () => {
    const { subscribeSettingsField } = await import('.');
    const store = createSettingsStore({ storage: () => memoryStorage(), systemLanguage: 'en' });
    const listener = vi.fn();
    subscribeSettingsField('uiLang', listener, store);
    store.getState().set({ theme: 'milk' });
    store.getState().set({ uiLang: 'ko' });
    expect(listener).toHaveBeenCalledTimes(1);
    const [record, previous] = listener.mock.calls[0];
    expect(record.uiLang).toBe('ko');
    expect(previous.uiLang).toBe('en');
    expect(record.theme).toBe('milk');
    expect('set' in record).toBe(false);
  });
});

describe('the window store', () => {
  it('persists under "cantora.settings" in the document’s local storage', async () => {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify({ state: { theme: 'blueberry' }, version: 2 }));
    vi.resetModules();
    const { settingsStore, setOffset, getSettings } = await import('.');
    expect(settingsStore.getState().theme).toBe('blueberry');
    setOffset('k', 0.25);
    expect(JSON.parse(localStorage.getItem(SETTINGS_KEY) ?? '{}')).toMatchObject({
      state: { theme: 'blueberry', offsets: { k: 0.25 } },
      version: 2,
    });
    expect(Object.keys(getSettings())).not.toContain('setOffset');
    localStorage.clear();
  });
});
