// @vitest-environment node
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { DEMO_ANALYSIS } from './demoAnalysis';

// The development service stores this file at start, so the demo song's analysis is also found through the
// service (other explanation languages ask the service like any song). UPDATE_SEED=1 rewrites it.
const seedPath = fileURLToPath(new URL('../../../devservice/seed/analyses/demo-ja-zh-TW.json', import.meta.url));

describe('the development service seed of the demo analysis', () => {
  it('is the built-in demo analysis document', () => {
    if (process.env.UPDATE_SEED === '1') writeFileSync(seedPath, JSON.stringify(DEMO_ANALYSIS, null, 1) + '\n');
    expect(JSON.parse(readFileSync(seedPath, 'utf8'))).toEqual(DEMO_ANALYSIS);
  });
});
