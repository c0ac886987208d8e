/** Characters no lyrics text holds: C0 controls other than tab, line breaks and form feed. */
const CONTROL = /[\u0000-\u0008\u000b\u000e-\u001f]/g;

/** U+0080 to U+009F as Windows-1252 has them; its five unassigned bytes keep their C1 control. */
const WINDOWS_1252_HIGH =
  '\u20ac\u0081\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u008d\u017d\u008f' +
  '\u0090\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u009d\u017e\u0178';

// Some engines give this label Latin-1's C1 controls; the table makes every engine agree.
function windows1252(bytes: Uint8Array): string {
  return new TextDecoder('windows-1252').decode(bytes).replace(/[\u0080-\u009f]/g, (c) => WINDOWS_1252_HIGH[c.charCodeAt(0) - 0x80]);
}

function decode(label: string, bytes: Uint8Array, fatal = false): string {
  return new TextDecoder(label, { fatal }).decode(bytes);
}

/**
 * The text of a lyrics file in whatever encoding it came: by its byte-order mark (UTF-8, UTF-16 little or big
 * endian), then as UTF-8 when it is valid, else as Windows-1252 (whose Latin-1 letters cover most Western files).
 * Null when the bytes are no text at all (a song or an image chosen by mistake).
 */
export function lyricsFileText(bytes: Uint8Array): string | null {
  let text: string;
  if (bytes[0] === 0xff && bytes[1] === 0xfe) text = decode('utf-16le', bytes);
  else if (bytes[0] === 0xfe && bytes[1] === 0xff) text = decode('utf-16be', bytes);
  else {
    try {
      text = decode('utf-8', bytes, true);
    } catch {
      text = windows1252(bytes);
    }
  }
  if (text.includes('\u0000')) return null;
  const controls = text.match(CONTROL)?.length ?? 0;
  return controls > text.length / 100 ? null : text;
}
