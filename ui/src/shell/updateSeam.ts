/** Where the update checks plug into the main window; until they land, starting them does nothing. */
let starter: () => () => void = () => () => undefined;

export function startUpdateChecks(): () => void {
  return starter();
}

export function setUpdateChecks(start: (() => () => void) | null): void {
  starter = start ?? (() => () => undefined);
}
