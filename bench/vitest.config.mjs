// Benchmarks of the interface layer; run from ui/: npx vitest bench --run --config ../bench/vitest.config.mjs
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));

export default {
  root: here,
  server: { fs: { allow: [fileURLToPath(new URL('..', import.meta.url))] } },
  test: {
    environment: 'node',
    benchmark: { include: ['**/*.bench.ts'] },
  },
};
