import type { Page } from '@playwright/test';

/** The share of a line that its sung fill layers (`.fill-sung` under `selector`) uncover now, 0…1. */
export function sungShare(page: Page, selector: string): Promise<number> {
  return page.evaluate((within) => {
    const bands = [...document.querySelectorAll<HTMLElement>(`${within} .fill-sung`)];
    const width = bands.reduce((sum, b) => sum + b.offsetWidth, 0);
    const shown = bands.reduce((sum, b) => sum + Math.max(0, b.offsetWidth + new DOMMatrix(getComputedStyle(b).transform).m41), 0);
    return width > 0 ? shown / width : 0;
  }, selector);
}
