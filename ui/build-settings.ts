import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

type Entry = { env: string; value: string };

/** Reads config/settings.json and applies the environment overrides, the same way CMake does for the host. */
export function loadBuildSettings(env: NodeJS.ProcessEnv = process.env): Record<string, string> {
  const path = fileURLToPath(new URL('../config/settings.json', import.meta.url));
  const raw = JSON.parse(readFileSync(path, 'utf8')) as Record<string, Entry>;
  const out: Record<string, string> = {};
  for (const [key, entry] of Object.entries(raw)) {
    const override = env[entry.env];
    out[key] = override !== undefined && override !== '' ? override : entry.value;
  }
  return out;
}
