/** The word tip (word tips plug in here); nothing is shown until then. */
export function TipView() {
  return null;
}

/** The update bar (update checks plug in here); nothing is shown until then. */
export function UpdateBar() {
  return null;
}
