/** The download's tally: `total` from "Started" (0 when the length is unknown), `received` summed from "Progress". */
export interface DownloadTally {
  total: number;
  received: number;
  progress: number;
}

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished'; data?: unknown };

export const START_TALLY: DownloadTally = { total: 0, received: 0, progress: 0 };

/** The tally after one event; without a known length the progress stays where it is, and it never passes 1. */
export function tallyDownload(tally: DownloadTally, event: DownloadEvent): DownloadTally {
  switch (event.event) {
    case 'Started': {
      const length = event.data?.contentLength;
      return { ...tally, total: typeof length === 'number' && length > 0 ? length : 0 };
    }
    case 'Progress': {
      const chunk = event.data?.chunkLength;
      const received = tally.received + (typeof chunk === 'number' && chunk > 0 ? chunk : 0);
      const progress = tally.total > 0 ? Math.min(received / tally.total, 1) : tally.progress;
      return { ...tally, received, progress };
    }
    default:
      return tally;
  }
}

/** The bar's whole percent. */
export function percentOf(progress: number): number {
  return Math.round(progress * 100);
}
