/**
 * CSS's cubic-bezier(x1, y1, x2, y2) as a function of progress 0…1 (x solved by Newton steps with a bisection
 * fallback), for motion drawn in script at a chosen frame rate instead of by a CSS transition.
 */
export function cubicBezier(x1: number, y1: number, x2: number, y2: number): (progress: number) => number {
  const at = (a: number, b: number, t: number) => 3 * a * t * (1 - t) ** 2 + 3 * b * t * t * (1 - t) + t ** 3;
  const slope = (a: number, b: number, t: number) => 3 * a * (1 - t) ** 2 + 6 * (b - a) * t * (1 - t) + 3 * (1 - b) * t * t;
  return (progress) => {
    if (progress <= 0) return 0;
    if (progress >= 1) return 1;
    let t = progress;
    for (let i = 0; i < 8; i++) {
      const d = slope(x1, x2, t);
      if (Math.abs(d) < 1e-6) break;
      t -= (at(x1, x2, t) - progress) / d;
    }
    if (!(t >= 0 && t <= 1) || Math.abs(at(x1, x2, t) - progress) > 1e-5) {
      let low = 0;
      let high = 1;
      for (let i = 0; i < 40; i++) {
        t = (low + high) / 2;
        if (at(x1, x2, t) < progress) low = t;
        else high = t;
      }
    }
    return at(y1, y2, t);
  };
}
