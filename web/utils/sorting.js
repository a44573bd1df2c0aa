// Long lists sorted by a number worked out once for each item (a moment read
// from its text) rather than twice for each comparison: with tens of
// thousands of items, reading the times is what the sort costs.

/**
 * A copy of `items` in the order of `key(item)`, smallest first (largest
 * first with `descending`); equal keys keep the order they were given in.
 * A key that is not a number (NaN) counts as `missing`.
 */
export function sortedByKey(items, key, { descending = false, missing = Infinity } = {}) {
  const keyed = items.map((item, index) => {
    const value = key(item);
    return { item, index, value: Number.isNaN(value) ? missing : value };
  });
  keyed.sort((a, b) => {
    if (a.value === b.value) return a.index - b.index;
    return a.value < b.value !== descending ? -1 : 1;
  });
  return keyed.map((entry) => entry.item);
}
