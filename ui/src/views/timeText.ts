/** Elapsed and length texts of the transport bar: m:ss of whole seconds, minutes never wrapped into hours. */
export function formatTime(seconds: number): string {
  const whole = Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds) : 0;
  const minutes = Math.floor(whole / 60);
  const rest = whole % 60;
  return `${minutes}:${rest < 10 ? '0' : ''}${rest}`;
}

/** The offset readout: sign (plus for zero), two decimals and "s", e.g. +0.00s, +0.25s, -0.50s. */
export function formatOffset(seconds: number): string {
  const rounded = Math.round((Number.isFinite(seconds) ? seconds : 0) * 100) / 100;
  if (rounded === 0) return '+0.00s';
  return `${rounded > 0 ? '+' : ''}${rounded.toFixed(2)}s`;
}
