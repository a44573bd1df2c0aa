// The sample data: well-formed items, the native view rules and the delay.
process.env.TZ = "UTC";

const assert = (await import("node:assert/strict")).default;
const { describe, test } = await import("node:test");
const { MOCK_DELAY_MS, mockGetItems, mockViewCounts, sampleItems } = await import("../../web/utils/mock-data.js");
const { categorizeItem } = await import("../../web/utils/date-utils.js");

const NOW = Date.UTC(2024, 5, 12, 12, 0);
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
    // The native rules: each sidebar category holds what its badge counts.
    const category = (name) => (item) => item.status !== "deleted" && categorizeItem(item) === name;
    const rules = {
      all: (item) => item.status !== "deleted",
      done: (item) => item.status === "done",
      inbox: category("inbox"),
      today: category("today"),
      upcoming: category("upcoming"),
      someday: category("someday"),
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
    assert.deepEqual(times("all", "updated_at"), times("all", "updated_at").sort().reverse());
    assert.deepEqual(times("inbox", "updated_at"), times("inbox", "updated_at").sort().reverse());
    assert.deepEqual(times("done", "created_at"), times("done", "created_at").sort().reverse());

    const counts = mockViewCounts();
    assert.deepEqual(counts, {
      inbox: views.inbox.length,
      today: views.today.length,
      upcoming: views.upcoming.length,
      someday: views.someday.length,
      done: views.done.length,
    });
  });

  test("names the native side does not know are rejected like it", async (t) => {
    t.mock.timers.enable({ apis: ["Date", "setTimeout"], now: NOW });
    for (const view of ["history", "Inbox", ""]) {
      assert.deepEqual(await answerOf(t, view), { reason: `Unknown view: ${view}` });
    }
  });
});
