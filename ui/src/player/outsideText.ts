// Texts from outside (a player's title, artist, album and name, a library record's) as the views show them.

// C0 and C1 controls and DEL; tab and the line breaks among them are turned into spaces first.
const BREAKS = /[\t\n\v\f\r\u0085\u2028\u2029]/g;
const CONTROLS = /[\u0000-\u001f\u007f-\u009f]/g;

/** Outside text without control characters: tab and line breaks become spaces, the others are dropped. */
export function shownText(text: string): string {
  return text.replace(BREAKS, ' ').replace(CONTROLS, '');
}

/**
 * Outside text set into a sentence, between FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE: it keeps its own
 * direction, and a direction override inside it (an unclosed U+202E) ends with it instead of reordering the
 * sentence around it. Views showing such text alone give its element `dir="auto"` instead.
 */
export function isolated(text: string): string {
  return `\u2068${text}\u2069`;
}
