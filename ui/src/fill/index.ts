// Fill: the one fill engine of a document (a frame loop whose drawers are the stage's lines, the overlay's row
// and the progress bar), the current line's fill layers and the segment view both lyric views draw.
export { createFillEngine, frameWait, soonest, NOTHING_DUE } from './engine';
export type { FillDrawer, FillEngine, FillEngineOptions, FillWait } from './engine';
export { documentFillEngine } from './documentEngine';
export { startLineFill, LINE_CHANGE_LEAD } from './lineFill';
export type { FillStyle, LineFill, LineFillOptions, LineTarget } from './lineFill';
export { layBands } from './bands';
export type { BandPart, FillBands } from './bands';
export { rowEdges } from './rowEdges';
export { measureRows, lineCopy } from './rowLayout';
export type { RowBand, RowLayout } from './rowLayout';
export type { Fragment, RowEdge } from './rowEdges';
export { LineSegments } from './LineSegments';
export { isSplitRow, splitLongLines, MAX_LINE_PARTS } from './splitLongLines';
export { FillPart } from './FillPart';
