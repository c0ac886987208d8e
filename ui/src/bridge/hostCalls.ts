/**
 * Every host command and framework facility by name, with its arguments and its answer. The names are
 * the shared facts' (config/shared.json `ipc.commands` and `ipc.facilities`, which the host's tables are
 * held to); `hostCalls.test.ts` holds this table to the same lists, so a name the host lacks, a missing
 * name or wrong arguments fail the type check.
 */

/** A call that takes no arguments. */
export type NoArgs = Record<string, never>;

interface Call<Args, Answer> {
  args: Args;
  answer: Answer;
}

export interface WirePoint {
  x: number;
  y: number;
}

export interface WireSize {
  width: number;
  height: number;
}

/** One monitor of the desktop, in physical pixels. */
export interface WireMonitor {
  name: string;
  position: WirePoint;
  size: WireSize;
  scaleFactor: number;
}

/** An update the host found: the handle the install call takes (`rid`) and what the manifest said. */
export interface WireUpdateOffer {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: unknown;
}

/** One answer of the host's HTTP facility; the body is base64. */
export interface WireFetchAnswer {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
  body: string;
}

/** A fill edge's keyframe: display time in seconds, the edge's x in device pixels of the view. Two keyframes at one
 * time are a step. */
export type WireEdgeKey = [time: number, x: number];

/** One visual row the host fills: its band in device pixels of the view and its edge over display time. */
export interface WireFillRow {
  x: number;
  y: number;
  width: number;
  height: number;
  edge: WireEdgeKey[];
}

/**
 * The current line's fill, for the host to draw over the view. `layout` names the page's copies of the row (the
 * sung copy `shift.sung` and the unsung one `shift.unsung` device pixels below the row): a new number is a new
 * picture. `clock`: the display time `time` at the document's monotonic `now` (ms since `origin`, the document's
 * time origin), moving when `running`. `rate`: frames a second at most while an edge moves.
 */
export interface WireFillSchedule {
  layout: number;
  clock: { origin: number; now: number; time: number; running: boolean };
  shift: { sung: number; unsung: number };
  rate: number;
  rows: WireFillRow[];
}

/** Tray and file-chooser texts in the interface language. */
export type WireTrayLabels = Readonly<Record<string, string | Readonly<Record<string, string>>>>;

export interface HostCalls {
  // Commands (snake_case): the command table.
  /** `installation`: "package", "archive" or "build". */
  device_info: Call<NoArgs, { name: string; platform: string; installation: string }>;
  main_show: Call<NoArgs, null>;
  /** Ends the program as the tray's quit item does (local storage saved first). */
  app_quit: Call<NoArgs, null>;
  /** Whether the data folder's disk is too full for a write of local storage, read now. */
  storage_check: Call<NoArgs, { full: boolean }>;
  /** The report; the player store checks its shape before it trusts it. */
  now_playing: Call<NoArgs, unknown>;
  player_command: Call<{ source: string; action: string; position?: number }, null>;
  demo_set: Call<{ on: boolean }, null>;
  /** Follow every MPRIS player (`all`), not only the music players. */
  players_follow: Call<{ all: boolean }, null>;
  overlay_status: Call<NoArgs, { visible: boolean; locked: boolean }>;
  overlay_set_visible: Call<{ visible: boolean }, null>;
  overlay_set_locked: Call<{ locked: boolean }, null>;
  tray_set_labels: Call<{ labels: WireTrayLabels }, null>;
  session_load: Call<NoArgs, string | null>;
  session_save: Call<{ refreshToken: string }, null>;
  session_clear: Call<NoArgs, null>;
  /** Whether the desktop can start Cantora at sign-in, and whether it does. */
  autostart_status: Call<NoArgs, { supported: boolean; enabled: boolean }>;
  autostart_set: Call<{ enabled: boolean }, { supported: boolean; enabled: boolean }>;
  /** The user's own lyrics for a song; the caller checks the answer's shape. */
  local_lyrics: Call<{ url?: string; artist: string; title: string; folder?: string }, unknown>;

  // Framework facilities (dotted): checked against the window's permission set.
  'app.version': Call<NoArgs, string>;
  'app.name': Call<NoArgs, string>;
  'app.identifier': Call<NoArgs, string>;
  'event.listen': Call<{ event: string }, number>;
  'event.unlisten': Call<{ id: number }, null>;
  'event.emit': Call<{ event: string; payload: unknown }, null>;
  'event.emit_to': Call<{ target: string; event: string; payload: unknown }, null>;
  'window.outer_position': Call<NoArgs, WirePoint>;
  'window.outer_size': Call<NoArgs, WireSize>;
  'window.inner_size': Call<NoArgs, WireSize>;
  'window.scale_factor': Call<NoArgs, number>;
  'window.is_visible': Call<NoArgs, boolean>;
  'window.monitors': Call<NoArgs, WireMonitor[]>;
  'window.set_position': Call<{ x: number; y: number; unit?: 'physical' | 'logical' }, null>;
  'window.set_size': Call<{ width: number; height: number }, null>;
  'window.start_dragging': Call<NoArgs, null>;
  /** Hands the current line's fill to the host (null: the host draws none); fails where the host cannot draw it. */
  'window.play_fill': Call<{ schedule: WireFillSchedule | null }, null>;
  'deep_link.get_current': Call<NoArgs, string[] | null>;
  'opener.open_url': Call<{ url: string }, null>;
  'opener.reveal_item': Call<{ path: string }, null>;
  /** Asks where to save a text (the system's chooser in save mode) and writes it there; the path, or null when cancelled. */
  'dialog.save_text': Call<{ name: string; text: string; folder: string; title: string }, string | null>;
  'http.fetch': Call<
    { rid: number; method: string; url: string; headers: [string, string][]; body?: string; maxBytes?: number },
    WireFetchAnswer
  >;
  'http.cancel': Call<{ rid: number }, null>;
  'updater.check': Call<NoArgs, WireUpdateOffer | null>;
  'updater.download_and_install': Call<{ rid: number }, null>;
  'process.restart': Call<NoArgs, null>;
}

export type HostCallName = keyof HostCalls;
export type HostCallArgs<Name extends HostCallName> = HostCalls[Name]['args'];
export type HostCallAnswer<Name extends HostCallName> = HostCalls[Name]['answer'];

/** The argument list of a call: optional when the call takes none. */
export type HostCallArgList<Name extends HostCallName> =
  HostCallArgs<Name> extends NoArgs ? [args?: NoArgs] : [args: HostCallArgs<Name>];

/** Calls a host command or facility by name; the answer's type follows the name. */
export type HostCall = <Name extends HostCallName>(
  name: Name,
  ...args: HostCallArgList<Name>
) => Promise<HostCallAnswer<Name>>;
