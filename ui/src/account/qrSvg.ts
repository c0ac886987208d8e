import QRCode, { type QRCodeSegment } from 'qrcode';

const UNITS_PER_MODULE = 6;
const QUIET_MODULES = 1;

/** The tightest single mode that holds the whole text. */
export function qrModeFor(text: string): 'numeric' | 'alphanumeric' | 'byte' {
  if (/^[0-9]*$/.test(text)) return 'numeric';
  if (/^[0-9A-Z $%*+\-./:]*$/.test(text)) return 'alphanumeric';
  return 'byte';
}

/**
 * A QR Code symbol of the text as SVG: level M, the smallest version, one segment, the mask by lowest penalty,
 * a quiet zone of one module, 6 units per module, black modules on a white background.
 */
export function qrSvg(text: string): string {
  const symbol = QRCode.create([{ data: text, mode: qrModeFor(text) } as QRCodeSegment], { errorCorrectionLevel: 'M' });
  const size = symbol.modules.size;
  const data = symbol.modules.data;
  const total = (size + QUIET_MODULES * 2) * UNITS_PER_MODULE;
  let path = '';
  for (let row = 0; row < size; row++) {
    for (let col = 0; col < size; col++) {
      if (!data[row * size + col]) continue;
      const x = (col + QUIET_MODULES) * UNITS_PER_MODULE;
      const y = (row + QUIET_MODULES) * UNITS_PER_MODULE;
      path += `M${x} ${y}h${UNITS_PER_MODULE}v${UNITS_PER_MODULE}h-${UNITS_PER_MODULE}z`;
    }
  }
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${total} ${total}" shape-rendering="crispEdges">` +
    `<rect width="${total}" height="${total}" fill="#fff"/><path d="${path}" fill="#000"/></svg>`
  );
}

/** Version (1–40) and size of the symbol the text gets, for tests and sizing. */
export function qrSymbolInfo(text: string): { version: number; size: number; mask: number } {
  const symbol = QRCode.create([{ data: text, mode: qrModeFor(text) } as QRCodeSegment], { errorCorrectionLevel: 'M' });
  return { version: symbol.version, size: symbol.modules.size, mask: symbol.maskPattern as number };
}
