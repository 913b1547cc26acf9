// With an even count (a start that never painted is left out, RUNS may be even), the mean of the
// two middle figures, rather than the upper one alone.
export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}
