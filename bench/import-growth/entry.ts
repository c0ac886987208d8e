// What an .lrc import runs before anything is drawn: parsing, then timing.
export { parseLrc } from '../../ui/src/lyrics/lrc';
export { buildTimedLines } from '../../ui/src/lyrics/timing';
