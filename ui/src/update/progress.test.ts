import { describe, expect, it } from 'vitest';
import { percentOf, START_TALLY, tallyDownload, type DownloadEvent } from './progress';

const run = (events: DownloadEvent[]) => events.reduce(tallyDownload, START_TALLY);
const started = (contentLength?: number): DownloadEvent => ({ event: 'Started', data: contentLength === undefined ? {} : { contentLength } });
const chunk = (chunkLength: number): DownloadEvent => ({ event: 'Progress', data: { chunkLength } });

describe('download progress', () => {
  it.each([
    ['no contentLength stays at 0 %', [started(), chunk(500), chunk(500), { event: 'Finished' }], 0, 1000],
    ['a zero contentLength stays at 0 %', [started(0), chunk(10)], 0, 10],
    ['chunks add up', [started(1000), chunk(250), chunk(250)], 0.5, 500],
    ['chunks beyond the length stop at 100 %', [started(1000), chunk(800), chunk(800)], 1, 1600],
    ['Finished changes nothing', [started(4), chunk(1), { event: 'Finished' }], 0.25, 1],
  ] as const)('%s', (_name, events, progress, received) => {
    const tally = run([...events] as DownloadEvent[]);
    expect(tally.progress).toBe(progress);
    expect(tally.received).toBe(received);
  });

  it.each([
    [0, 0],
    [0.004, 0],
    [0.005, 1],
    [0.426, 43],
    [1, 100],
  ])('progress %s shows %s %%', (progress, pct) => {
    expect(percentOf(progress)).toBe(pct);
  });
});
