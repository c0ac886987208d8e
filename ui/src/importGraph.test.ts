// @vitest-environment node
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

// The floors of the interface, from the ground up: a module imports only from its own folder or one below.
const FLOORS = ['bridge', 'settings', 'player', 'lyrics', 'account', 'study', 'fill', 'overlay', 'update', 'views', 'shell'];
// Imports nothing and may be imported by any floor.
const LEAVES = ['icons'];

const root = dirname(fileURLToPath(import.meta.url));
const isTest = (file: string) => /\.test\.tsx?$/.test(file);

function sources(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sources(path);
    return /\.tsx?$/.test(name) && !isTest(name) ? [path] : [];
  });
}

function resolveImport(from: string, specifier: string): string | null {
  if (!specifier.startsWith('.')) return null;
  const base = resolve(dirname(from), specifier);
  for (const candidate of [base, `${base}.ts`, `${base}.tsx`, join(base, 'index.ts'), join(base, 'index.tsx')]) {
    try {
      if (statSync(candidate).isFile() && /\.tsx?$/.test(candidate)) return candidate;
    } catch {
      // not this one
    }
  }
  return null;
}

/** Every module of ui/src (tests aside) with the modules it imports or re-exports, type-only ones included. */
function importGraph(): Map<string, string[]> {
  const graph = new Map<string, string[]>();
  const pattern = /(?:^|\n)\s*(?:import|export)\s[^'";]*?from\s*['"]([^'"]+)['"]|(?:^|\n)\s*import\s*['"]([^'"]+)['"]/g;
  for (const file of sources(root)) {
    const text = readFileSync(file, 'utf8');
    const targets = [...text.matchAll(pattern)]
      .map((m) => resolveImport(file, m[1] ?? m[2]))
      .filter((t): t is string => t !== null);
    graph.set(file, targets);
  }
  return graph;
}

/** The folder a module belongs to ('' for the files at the top of ui/src). */
function folderOf(file: string): string {
  const parts = relative(root, file).split('/');
  return parts.length > 1 ? parts[0] : '';
}

function upwardImports(graph: Map<string, string[]>): string[] {
  const wrong: string[] = [];
  for (const [file, targets] of graph) {
    const from = folderOf(file);
    for (const target of targets) {
      const to = folderOf(target);
      if (from === to) continue;
      const ok =
        (from === '' && file.endsWith('main.tsx')) || // the entry point stands on top of everything
        to === '' || // config.ts: the build settings, below everything
        (LEAVES.includes(to) && !LEAVES.includes(from)) ||
        (FLOORS.includes(from) && FLOORS.includes(to) && FLOORS.indexOf(to) < FLOORS.indexOf(from));
      if (!ok) wrong.push(`${relative(root, file)} -> ${relative(root, target)}`);
    }
  }
  return wrong.sort();
}

function cycles(graph: Map<string, string[]>): string[] {
  const found: string[] = [];
  const state = new Map<string, 'open' | 'done'>();
  const path: string[] = [];
  const visit = (file: string) => {
    state.set(file, 'open');
    path.push(file);
    for (const target of graph.get(file) ?? []) {
      const seen = state.get(target);
      if (seen === 'open') {
        found.push(path.slice(path.indexOf(target)).concat(target).map((f) => relative(root, f)).join(' -> '));
      } else if (seen === undefined) {
        visit(target);
      }
    }
    path.pop();
    state.set(file, 'done');
  };
  for (const file of [...graph.keys()].sort()) if (!state.has(file)) visit(file);
  return found;
}

describe('the import graph of ui/src', () => {
  const graph = importGraph();

  it('sees every folder of the layout', () => {
    const folders = new Set([...graph.keys()].map(folderOf));
    for (const folder of [...FLOORS, ...LEAVES]) expect(folders, folder).toContain(folder);
    // A new folder needs a place in the layout before it can be checked.
    expect([...folders].filter((f) => f !== '' && f !== 'assets' && !FLOORS.includes(f) && !LEAVES.includes(f))).toEqual([]);
  });

  it('imports only from the same folder or a lower one', () => {
    expect(upwardImports(graph)).toEqual([]);
  });

  it('has no circle', () => {
    expect(cycles(graph)).toEqual([]);
  });

  it('catches a circle and an upward import', () => {
    const a = join(root, 'bridge', 'a.ts');
    const b = join(root, 'views', 'b.ts');
    const broken = new Map([
      [a, [b]],
      [b, [a]],
    ]);
    expect(upwardImports(broken)).toEqual(['bridge/a.ts -> views/b.ts']);
    expect(cycles(broken)).toEqual(['bridge/a.ts -> views/b.ts -> bridge/a.ts']);
  });
});
