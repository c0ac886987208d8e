// Import growth: parse + timing of .lrc files from 10k to 1M lines and of hostile one-line shapes, one line
// per size so growth is visible. Each case runs in a worker with a time limit and a heap cap, so a quadratic
// step or a runaway allocation shows as "gave up" instead of stalling the benchmark.
// Usage: node bench/import-growth/run.mjs (BENCH_QUICK=1: shorter time limit).
import { Worker, isMainThread, parentPort, workerData } from 'node:worker_threads';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const here = path.dirname(fileURLToPath(import.meta.url));
const bundle = path.resolve(here, '../../build/bench/import-lyrics.mjs');
const QUICK = process.env.BENCH_QUICK === '1';
const LIMIT_S = QUICK ? 10 : 30;
const HEAP_MB = 4096;

function stamp(seconds) {
  const m = Math.floor(seconds / 60);
  const s = seconds - m * 60;
  return `${String(m).padStart(2, '0')}:${s.toFixed(2).padStart(5, '0')}`;
}

const WORDS = ['hold', 'me', 'closer', 'tonight', '目覚まし', 'が', '鳴っても', '사랑해요'];

// n lines, one in four word-stamped, like a long import of real songs.
function lines(n) {
  const out = ['[ti:Import]', '[ar:Bench]'];
  for (let i = 0; i < n; i++) {
    const t = (i * 0.37) % 5999;
    if (i % 4 === 0) out.push(`[${stamp(t)}]` + WORDS.slice(0, 4).map((w, k) => `<${stamp(t + k * 0.05)}>${w} `).join(''));
    else out.push(`[${stamp(t)}]${WORDS[i % WORDS.length]} ${WORDS[(i + 3) % WORDS.length]} line ${i}`);
  }
  return out.join('\n');
}

const SHAPES = {
  lines: (n) => lines(n),
  'line tags on one line': (n) => Array.from({ length: n }, (_, i) => `[${stamp(i * 0.01)}]`).join('') + 'one line sung many times',
  'word stamps on one line': (n) => '[00:01.00]' + Array.from({ length: n }, (_, i) => `<${stamp(1 + i * 0.01)}>w`).join(''),
  'bytes on one line': (n) => '[00:01.00]' + 'a'.repeat(n),
};

const CASES = [
  ...[10_000, 30_000, 100_000, 300_000, 1_000_000].map((n) => ['lines', n]),
  ['line tags on one line', 20_000],
  ['word stamps on one line', 200_000],
  ['bytes on one line', 10 * 1024 * 1024],
];

async function worker() {
  const { parseLrc, buildTimedLines } = await import(pathToFileURL(bundle).href);
  const { shape, n } = workerData;
  const text = SHAPES[shape](n);
  parentPort.postMessage({ kind: 'size', bytes: Buffer.byteLength(text) });
  const started = performance.now();
  const parsed = parseLrc(text);
  const parsedAt = performance.now();
  const timed = buildTimedLines(parsed.lines);
  const ended = performance.now();
  parentPort.postMessage({ kind: 'done', parseMs: parsedAt - started, timingMs: ended - parsedAt, lines: timed.length });
}

function runCase(shape, n) {
  return new Promise((resolve) => {
    const w = new Worker(fileURLToPath(import.meta.url), {
      workerData: { shape, n },
      resourceLimits: { maxOldGenerationSizeMb: HEAP_MB },
    });
    let bytes = 0;
    const timer = setTimeout(() => {
      void w.terminate();
      resolve({ bytes, error: `gave up after ${LIMIT_S} s` });
    }, LIMIT_S * 1000);
    w.on('message', (m) => {
      if (m.kind === 'size') bytes = m.bytes;
      else {
        clearTimeout(timer);
        void w.terminate();
        resolve({ bytes, ...m });
      }
    });
    w.on('error', (e) => {
      clearTimeout(timer);
      resolve({ bytes, error: /heap|memory/i.test(String(e)) ? `out of memory (heap cap ${HEAP_MB} MB)` : String(e) });
    });
  });
}

async function main() {
  mkdirSync(path.dirname(bundle), { recursive: true });
  // Vite (the interface's own bundler) turns the TypeScript modules into one file Node can load.
  const vite = createRequire(path.resolve(here, '../../ui/package.json')).resolve('vite');
  const { build } = await import(pathToFileURL(vite).href);
  await build({
    configFile: false,
    logLevel: 'warn',
    build: {
      lib: { entry: path.join(here, 'entry.ts'), formats: ['es'], fileName: () => path.basename(bundle) },
      outDir: path.dirname(bundle),
      emptyOutDir: false,
      minify: false,
    },
  });
  console.log(`== import growth: parseLrc + buildTimedLines, one case per worker (limit ${LIMIT_S} s, heap ${HEAP_MB} MB)`);
  console.log('shape                     size          bytes       parse ms   timing ms   total ms   µs per unit');
  for (const [shape, n] of CASES) {
    const r = await runCase(shape, n);
    const size = n.toLocaleString('en').padStart(12);
    const mb = `${(r.bytes / 1e6).toFixed(1)} MB`.padStart(9);
    if (r.error) {
      console.log(`${shape.padEnd(24)} ${size} ${mb}   ${r.error}`);
      continue;
    }
    const total = r.parseMs + r.timingMs;
    console.log(
      `${shape.padEnd(24)} ${size} ${mb} ${r.parseMs.toFixed(1).padStart(12)} ${r.timingMs.toFixed(1).padStart(11)} ${total.toFixed(1).padStart(10)} ${((total * 1000) / n).toFixed(3).padStart(13)}`,
    );
  }
}

if (isMainThread) await main();
else await worker();
