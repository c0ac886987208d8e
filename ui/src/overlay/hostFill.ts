import { callHost, type WireFillSchedule } from '../bridge';
import { LINE_CHANGE_LEAD, lineCopy, measureRows, type FillDrawer, type FillEngine, type FillWait, type LineFill, type LineFillOptions } from '../fill';
import { CURRENT_LINE_LEAD, findCurrentLine } from '../lyrics';
import { scheduleRows } from './fillSchedule';

/** The display time at a moment of the document's monotonic clock, and whether it moves. */
export interface FillClockReading {
  /** The document's monotonic clock, ms (performance.now). */
  now: number;
  /** Display time at `now`, seconds. */
  time: number;
  running: boolean;
}

export interface HostLineFillOptions extends Omit<LineFillOptions, 'time' | 'bandSplit'> {
  /** Reads the display time and the monotonic moment it belongs to. */
  clock: () => FillClockReading;
  /** Hands the schedule to the host (null: nothing to draw). */
  play: (schedule: WireFillSchedule | null) => void;
  /** Frames a second at most while an edge moves. */
  rate: number;
  /** The document's time origin (ms), so the host knows a new document from an old one. */
  origin?: number;
}

/** A drift of the display time from what the host was last told that is worth telling it again, seconds. */
const CLOCK_RESEND = 0.002;
/** Room between the page's content and the copies laid below it, CSS pixels. */
const COPY_GAP = 16;

/**
 * The current line's fill drawn by the host: once per line (and per layout change) the row's sung and unsung
 * copies are laid out below the page, where the host takes them as pictures, and the host is told each visual
 * row's band and its edge over display time; the row's own text gives way to the host's drawing. The document
 * then draws nothing until the next line: it wakes only for the line change and for clock changes (seek, pause,
 * play, a correction), which it tells the host again.
 */
export function startHostLineFill(engine: FillEngine, options: HostLineFillOptions): LineFill {
  const { lines } = options;
  const fillStyle = options.fillStyle ?? (() => 'smooth');
  const pixelRatio = options.pixelRatio ?? (() => window.devicePixelRatio || 1);
  const origin = options.origin ?? performance.timeOrigin;
  let current = -2;
  let stale = true;
  let layout = 0;
  let copies: { source: HTMLElement; box: HTMLElement } | null = null;
  let sent: WireFillSchedule | null = null;

  const removeCopies = () => {
    copies?.source.classList.remove('fill-source');
    copies?.box.remove();
    copies = null;
  };

  const playNothing = () => {
    if (sent) options.play(null);
    sent = null;
  };

  const lay = (reading: FillClockReading) => {
    removeCopies();
    stale = false;
    const target = current >= 0 ? options.target(current) : null;
    const line = lines[current];
    if (!target || !line) {
      playNothing();
      return;
    }
    const ratio = pixelRatio();
    const laid = measureRows(target.source, target.layers, ratio);
    if (laid.rows.length === 0) {
      playNothing();
      return;
    }
    // The copies lie wholly below what the window shows, on whole device pixels from the row.
    const page = Math.max(window.innerHeight, document.documentElement.scrollHeight);
    const sung = Math.ceil((page + COPY_GAP - laid.at.top) * ratio);
    const height = laid.rows[laid.rows.length - 1].bottom - laid.rows[0].top;
    const unsung = sung + height + Math.ceil(COPY_GAP * ratio);
    const box = document.createElement('div');
    box.className = 'fill-host-copies';
    box.setAttribute('aria-hidden', 'true');
    for (const [kind, shift] of [['sung', sung], ['unsung', unsung]] as const) {
      const layer = document.createElement('div');
      layer.className = `fill-${kind}`;
      const copy = lineCopy(target.source, laid.at);
      copy.style.left = `${laid.at.left - laid.origin.left}px`;
      copy.style.top = `${laid.at.top - laid.origin.top + shift / ratio}px`;
      layer.append(copy);
      box.append(layer);
    }
    target.layers.append(box);
    target.source.classList.add('fill-source');
    copies = { source: target.source, box };
    layout += 1;
    send(reading, {
      layout,
      clock: { origin, now: reading.now, time: reading.time, running: reading.running },
      shift: { sung, unsung },
      rate: options.rate,
      rows: scheduleRows(laid, line.segs, fillStyle(), LINE_CHANGE_LEAD),
    });
  };

  const send = (reading: FillClockReading, schedule: WireFillSchedule) => {
    sent = { ...schedule, clock: { origin, now: reading.now, time: reading.time, running: reading.running } };
    options.play(sent);
  };

  // The host extrapolates the clock it was told: a seek, a pause or a correction is told again.
  const clockChanged = (reading: FillClockReading) => {
    if (!sent) return false;
    const told = sent.clock;
    if (told.running !== reading.running) return true;
    const predicted = told.time + (told.running ? (reading.now - told.now) / 1000 : 0);
    return Math.abs(predicted - reading.time) > CLOCK_RESEND;
  };

  const draw = (): FillWait => {
    const reading = options.clock();
    const t = reading.time;
    const index = findCurrentLine(lines, t + LINE_CHANGE_LEAD);
    if (index !== current) {
      removeCopies();
      current = index;
      options.onIndex(index);
      stale = true;
    }
    if (stale) lay(reading);
    else if (sent && clockChanged(reading)) send(reading, sent);
    const nextLine = current + 1 < lines.length ? lines[current + 1].start - CURRENT_LINE_LEAD - LINE_CHANGE_LEAD : Infinity;
    return { move: Infinity, due: (nextLine - t) * 1000 };
  };

  const drawer: FillDrawer = { draw };
  const remove = engine.add(drawer);
  return {
    relayout() {
      if (current === -2) return;
      stale = true;
      draw();
      engine.wake();
    },
    index: () => current,
    shown: () => 0,
    stop() {
      remove();
      removeCopies();
      playNothing();
    },
  };
}

let available: Promise<boolean> | null = null;

/** Whether the host draws this window's fill: asked once (a host without a painter refuses the call). */
export function hostDrawsFill(): Promise<boolean> {
  return (available ??= callHost('window.play_fill', { schedule: null }).then(
    () => true,
    () => false,
  ));
}

/** Hands a schedule to the host; a refusal leaves the row as the host last drew it. */
export function playOnHost(schedule: WireFillSchedule | null): void {
  void callHost('window.play_fill', { schedule }).catch(() => undefined);
}
