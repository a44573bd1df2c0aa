// Sorting by a key worked out once for each item.
import assert from "node:assert/strict";
import { test } from "node:test";

import { keyedInOrder, sortedByKey } from "../../web/utils/sorting.js";

test("sorts by the key, keeps equal keys in their order, and puts keys that are no number where asked", () => {
  const items = [
    { id: "a", at: 3 },
    { id: "b", at: NaN },
    { id: "c", at: 1 },
    { id: "d", at: 3 },
    { id: "e", at: 2 },
  ];
  const ids = (list) => list.map((item) => item.id);
  const CASES = [
    [{}, ["c", "e", "a", "d", "b"]],
    [{ descending: true }, ["b", "a", "d", "e", "c"]],
    [{ descending: true, missing: -Infinity }, ["a", "d", "e", "c", "b"]],
    [{ missing: -Infinity }, ["b", "c", "e", "a", "d"]],
  ];
  for (const [options, expected] of CASES) {
    assert.deepEqual(ids(sortedByKey(items, (item) => item.at, options)), expected, JSON.stringify(options));
  }
  assert.deepEqual(ids(items), ["a", "b", "c", "d", "e"], "the list given is left as it was");
});

test("a list already in order comes back as it was, each item with its key as worked out", () => {
  const items = [{ at: "2024-06-03" }, { at: "2024-06-02" }, { at: "not a time" }];
  const entries = keyedInOrder(items, (item) => Date.parse(item.at), { descending: true, missing: -Infinity });
  assert.deepEqual(
    entries.map((entry) => [entry.item.at, entry.key]),
    [
      ["2024-06-03", Date.parse("2024-06-03")],
      ["2024-06-02", Date.parse("2024-06-02")],
      ["not a time", NaN],
    ],
  );
});
