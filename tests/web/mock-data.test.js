// The sample data: well-formed items, the native view rules and the delay.
process.env.TZ = "UTC";

const assert = (await import("node:assert/strict")).default;
const { describe, test } = await import("node:test");
const { MOCK_DELAY_MS, mockGetItems, mockViewCounts, sampleItems } = await import("../../web/utils/mock-data.js");

const NOW = Date.UTC(2024, 5, 12, 12, 0);
const END_OF_TODAY = Date.UTC(2024, 5, 12, 23, 59, 59);
const ITEM_KEYS = [
  "id", "title", "item_type", "source_path", "note", "category", "priority", "status", "scheduled_at",
  "reminder_fired", "snoozed_until", "completed_at", "created_at", "updated_at", "file_name",
  "file_extension", "file_size", "tags",
];

// Resolves the mock's answer by moving the mocked clock past its delay.
async function answerOf(t, view) {
  let settled = null;
  mockGetItems(view).then(
    (items) => (settled = { items }),
    (reason) => (settled = { reason }),
  );
  t.mock.timers.tick(MOCK_DELAY_MS - 1);
  await Promise.resolve();
  assert.equal(settled, null, "not answered before the delay");
  t.mock.timers.tick(1);
  await new Promise((resolve) => setImmediate(resolve));
  return settled;
}

describe("sample data", () => {
  test("every sample is a complete Item with unique ids", () => {
    const items = sampleItems(new Date(NOW));
    for (const item of items) assert.deepEqual(Object.keys(item), ITEM_KEYS, item.title);
    assert.equal(new Set(items.map((item) => item.id)).size, items.length);
  });

  test("views follow the native selections, and counts agree with them", async (t) => {
    t.mock.timers.enable({ apis: ["Date", "setTimeout"], now: NOW });
    const views = {};
    for (const view of ["all", "inbox", "today", "upcoming", "someday", "done"]) {
      views[view] = (await answerOf(t, view)).items;
      assert.ok(views[view].length > 0, `${view} has samples`);
    }
    const rules = {
      all: (item) => item.status !== "deleted",
      inbox: (item) => item.status === "inbox",
      done: (item) => item.status === "done",
      today: (item) => item.status === "scheduled" && Date.parse(item.scheduled_at) <= END_OF_TODAY,
      upcoming: (item) => item.status === "scheduled" && Date.parse(item.scheduled_at) > END_OF_TODAY,
      someday: (item) =>
        ["inbox", "scheduled"].includes(item.status) &&
        (item.category === "someday" || (item.status === "inbox" && item.scheduled_at === null)),
    };
    const all = sampleItems(new Date(NOW));
    for (const [view, keep] of Object.entries(rules)) {
      assert.deepEqual(
        views[view].map((item) => item.id).sort(),
        all.filter(keep).map((item) => item.id).sort(),
        view,
      );
    }
    const times = (view, field) => views[view].map((item) => item[field]);
    assert.deepEqual(times("today", "scheduled_at"), times("today", "scheduled_at").sort());
    assert.deepEqual(times("inbox", "created_at"), times("inbox", "created_at").sort().reverse());

    const counts = mockViewCounts();
    assert.deepEqual(Object.keys(counts), ["inbox", "today", "upcoming", "someday", "done"]);
    // One category per item, as the sidebar counts: the views above may hold an item twice.
    const open = all.filter((item) => item.status !== "deleted");
    assert.equal(Object.values(counts).reduce((sum, n) => sum + n, 0), open.length);
    assert.equal(counts.done, views.done.length);
  });

  test("names the native side does not know are rejected like it", async (t) => {
    t.mock.timers.enable({ apis: ["Date", "setTimeout"], now: NOW });
    for (const view of ["history", "Inbox", ""]) {
      assert.deepEqual(await answerOf(t, view), { reason: `Unknown view: ${view}` });
    }
  });
});
