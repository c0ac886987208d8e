// Benchmarks of the interface layer; run from ui/: npx vitest bench --run --config ../bench/vitest.config.mjs
import { fileURLToPath } from 'node:url';
import { loadBuildSettings, loadSharedFacts } from '../ui/build-settings.ts';

const here = fileURLToPath(new URL('.', import.meta.url));

export default {
  root: here,
  // The same compile-time facts the interface is built with.
  define: {
    __CANTORA_SETTINGS__: JSON.stringify(loadBuildSettings()),
    __CANTORA_FACTS__: JSON.stringify(loadSharedFacts()),
  },
  // Keep Vite's cache with the interface's packages, not in the repository's bench/ folder.
  cacheDir: fileURLToPath(new URL('../ui/node_modules/.vite-bench', import.meta.url)),
  server: { fs: { allow: [fileURLToPath(new URL('..', import.meta.url))] } },
  // The benchmarks sit beside ui/, so the peers' packages are found through the interface's node_modules.
  resolve: {
    alias: Object.fromEntries(
      ['clrc', 'lrc-kit'].map((name) => [name, fileURLToPath(new URL(`../ui/node_modules/${name}`, import.meta.url))]),
    ),
  },
  test: {
    environment: 'node',
    benchmark: { include: ['**/*.bench.ts'] },
  },
};
