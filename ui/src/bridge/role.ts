/** The window role: the overlay role when the query has an `overlay` parameter (its value does not matter). */
export type WindowRole = 'main' | 'overlay';

export function roleOf(search: string): WindowRole {
  return new URLSearchParams(search).has('overlay') ? 'overlay' : 'main';
}

/** Classes of the root element: "browser" outside the host, "opaque" in a non-macOS host, "overlay" for that role. */
export function rootClasses(role: WindowRole, host: boolean, mac: boolean): string[] {
  const classes: string[] = [];
  if (!host) classes.push('browser');
  if (host && !mac) classes.push('opaque');
  if (role === 'overlay') classes.push('overlay');
  return classes;
}
