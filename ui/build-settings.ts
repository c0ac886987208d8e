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
  // A value may name another setting as "${key}", resolved once after the overrides (as CMake does).
  const resolved: Record<string, string> = {};
  for (const [key, value] of Object.entries(out))
    resolved[key] = value.replace(/\$\{(\w+)\}/g, (whole, name: string) => out[name] ?? whole);
  return resolved;
}

/** Facts the host knows too: the version (config/manifest.json), the demo song and the IPC names and payload fields
 * (config/shared.json). CMake generates the host's copy from the same files. */
export function loadSharedFacts(): Record<string, unknown> {
  const read = (name: string) =>
    JSON.parse(readFileSync(fileURLToPath(new URL(`../config/${name}`, import.meta.url)), 'utf8')) as Record<string, unknown>;
  const manifest = read('manifest.json') as { identity: { version: string } };
  return { version: manifest.identity.version, ...read('shared.json') };
}
