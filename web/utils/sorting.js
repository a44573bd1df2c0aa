// Long lists sorted by a number worked out once for each item (a moment read
// from its text) rather than twice for each comparison: with tens of
// thousands of items, reading the times is what the sort costs. A list that
// already comes in order (as the native side answers it) is not sorted again.

/**
 * The items of `items` in the order of `key(item)`, smallest first (largest
 * first with `descending`), each as { item, key } with the key as worked out;
 * equal keys keep the order they were given in. A key that is not a number
 * (NaN) is placed as `missing` would be.
 */
export function keyedInOrder(items, key, { descending = false, missing = Infinity } = {}) {
  const entries = items.map((item, index) => {
    const value = key(item);
    return { item, key: value, index, place: Number.isNaN(value) ? missing : value };
  });
  const before = (a, b) => (descending ? a.place > b.place : a.place < b.place);
  let sorted = true;
  for (let i = 1; i < entries.length && sorted; i += 1) sorted = !before(entries[i], entries[i - 1]);
  if (!sorted) entries.sort((a, b) => (a.place === b.place ? a.index - b.index : before(a, b) ? -1 : 1));
  return entries;
}

/** A copy of `items` in the order of `key(item)`, as keyedInOrder orders them. */
export function sortedByKey(items, key, options = {}) {
  return keyedInOrder(items, key, options).map((entry) => entry.item);
}
