/** The value below which `share` of the figures lie, read between the two nearest ranks. */
export function quantile(values, share) {
  const sorted = [...values].sort((a, b) => a - b);
  const position = (sorted.length - 1) * share;
  const below = Math.floor(position);
  const above = Math.min(below + 1, sorted.length - 1);
  return sorted[below] + (sorted[above] - sorted[below]) * (position - below);
}

// With an even count (a start that never painted is left out, RUNS may be even), the mean of the
// two middle figures, rather than the upper one alone.
export const median = (values) => quantile(values, 0.5);
