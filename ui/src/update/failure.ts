/** Why the update flow failed, as a kind the interface can name in every language (the host's text is English). */
export type UpdateFailure = 'notHttps' | 'notSetUp' | 'network' | 'slow' | 'server' | 'refused' | 'install' | 'other';

/** The step that failed: the check, or the download-and-install with its restart. */
export type UpdateStep = 'check' | 'install';

/** A download the host ended for its pace: under the least rate, or past the whole download's time. */
const SLOW_DOWNLOAD = /slower than|no answer within/i;

const KINDS: ReadonlyArray<readonly [RegExp, UpdateFailure]> = [
  [/only HTTPS addresses/i, 'notHttps'],
  [/no update endpoint|no update-signing key|cannot be updated|cannot restart/i, 'notSetUp'],
  [/update was refused/i, 'refused'],
  [/error sending request|could not start an HTTP request|too many redirects|redirect refused|timed? ?out/i, 'network'],
  [/answered status|manifest|larger than|too large|not a JSON|pub_date|platform entry/i, 'server'],
];

/** Sorts the host's error text (or an Error) into a failure kind; what matches nothing is "install" or "other". */
export function updateFailure(error: unknown, step: UpdateStep): UpdateFailure {
  const text = typeof error === 'string' ? error : error instanceof Error ? error.message : '';
  if (step === 'install' && SLOW_DOWNLOAD.test(text)) return 'slow';
  for (const [pattern, kind] of KINDS) if (pattern.test(text)) return kind;
  return step === 'install' ? 'install' : 'other';
}

/** The localization key that names each failure kind. */
export const FAILURE_TEXT_KEYS: Readonly<Record<UpdateFailure, string>> = {
  notHttps: 'update.whyNotHttps',
  notSetUp: 'update.whyNotSetUp',
  network: 'update.whyNetwork',
  slow: 'update.whySlow',
  server: 'update.whyServer',
  refused: 'update.whyRefused',
  install: 'update.whyInstall',
  other: 'update.whyOther',
};
