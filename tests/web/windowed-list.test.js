// The windowed list on a page laid out by a small stand-in for the engine
// (items stacked in their sections, each of a known height): what is drawn
// at a scroll offset, the scroll height kept whole by the spacers, heights
// measured and the item on screen held still when they change, the focused
// item kept drawn wherever the list scrolls, and the place each item is told.
/* global document, window */
import assert from "node:assert/strict";
import { before, beforeEach, describe, test } from "node:test";

import { installPage, makeItem, press, settle } from "./support/page.js";

let windowList;
let renderItemCard;
let el;

before(async () => {
  await installPage({ body: `<main id="main-content"><div id="host"></div><button id="elsewhere">x</button></main>` });
  ({ windowList } = await import("../../web/utils/windowed-list.js"));
  ({ renderItemCard } = await import("../../web/components/item-list.js"));
  ({ el } = await import("../../web/utils/dom.js"));
});

const HEADING_PX = 30;
const SCREEN_PX = 500;

/**
 * A layout of the host's sections: each section a heading of HEADING_PX,
 * then its body's children stacked, an item as tall as `heightOf(id)`, a
 * spacer as its style says.
 */
function fakeLayout(host, heightOf) {
  const scroller = Object.assign(new window.EventTarget(), { scrollTop: 0, clientHeight: SCREEN_PX });
  const bodies = () => [...host.querySelectorAll(".body")];
  const height = (node) => (node.classList.contains("walk-spacer") ? parseFloat(node.style.height) || 0 : heightOf(node.dataset.id));
  const offset = (node) => {
    let at = 0;
    for (let before = node.previousElementSibling; before; before = before.previousElementSibling) at += height(before);
    return at;
  };
  const bodyHeight = (body) => [...body.children].reduce((sum, node) => sum + height(node), 0);
  const bodyTop = (body) => {
    let at = 0;
    for (const other of bodies()) {
      at += HEADING_PX;
      if (other === body) return at;
      at += bodyHeight(other);
    }
    throw new Error("not a body of the list");
  };
  const metrics = {
    viewport: () => ({ top: scroller.scrollTop, height: scroller.clientHeight }),
    top: (node) => (node.classList.contains("body") ? bodyTop(node) : bodyTop(node.parentElement) + offset(node)),
    offset,
    height,
    scrollHeight: () => contentHeight(),
    scrollBy: (_, delta) => (scroller.scrollTop = Math.max(0, Math.min(scroller.scrollTop + delta, contentHeight() - SCREEN_PX))),
  };
  const contentHeight = () => bodies().reduce((sum, body) => sum + HEADING_PX + bodyHeight(body), 0);
  return { scroller, metrics, contentHeight };
}

const makeItems = (count, prefix = "i") => Array.from({ length: count }, (_, index) => makeItem({ id: `${prefix}${index}`, title: `${prefix} ${index}` }));

// A list of sections, each { items }, drawn as cards on the stand-in layout;
// each list is new to the page unless named.
let lists = 0;
async function drawList(sections, heightOf, { estimate = 72, name = `list-${(lists += 1)}` } = {}) {
  const host = document.getElementById("host");
  const parts = sections.map(({ items }, number) => {
    const body = el("div", "body");
    return { node: el("section", "", el("h2", "", `GROUP ${number}`), body), body, items };
  });
  host.replaceChildren(...parts.map((part) => part.node));
  const layout = fakeLayout(host, heightOf);
  const list = windowList(host, {
    sections: parts,
    draw: (item) => renderItemCard(item, "inbox"),
    name,
    estimate,
    metrics: layout.metrics,
    scroller: layout.scroller,
  });
  await settle();
  return { host, list, ...layout };
}

const drawnIds = (host) => [...host.querySelectorAll(".item-card")].map((card) => card.dataset.id);

beforeEach(() => {
  document.getElementById("elsewhere").focus();
  document.getElementById("host").replaceChildren();
});

describe("what is drawn", () => {
  test("at a scroll offset: the screen and one screen either side, in order, the scroll height of the whole list", async () => {
    const { host, list, scroller, contentHeight } = await drawList([{ items: makeItems(1000) }], () => 50, { estimate: 50 });
    assert.equal(contentHeight(), HEADING_PX + 1000 * 50);
    scroller.scrollTop = HEADING_PX + 10_000;
    list.update();
    // 9,500 to 11,000 px into the items: from the item ending past 9,500 to the one starting by 11,000.
    const expected = Array.from({ length: 221 - 189 }, (_, at) => `i${189 + at}`);
    assert.deepEqual(drawnIds(host), expected);
    assert.equal(contentHeight(), HEADING_PX + 1000 * 50, "the spacers keep the height");
    assert.equal(host.querySelectorAll(".walk-spacer").length, 2);
  });

  test("the end of the list shows its last item, and every section's heading stays", async () => {
    const sections = [{ items: makeItems(300, "a") }, { items: makeItems(300, "b") }];
    const { host, list, scroller, contentHeight } = await drawList(sections, () => 60, { estimate: 60 });
    scroller.scrollTop = contentHeight() - SCREEN_PX;
    list.update();
    const ids = drawnIds(host);
    assert.equal(ids.at(-1), "b299");
    assert.ok(ids.length < 30, `${ids.length} drawn`);
    assert.deepEqual([...host.querySelectorAll("h2")].map((node) => node.textContent), ["GROUP 0", "GROUP 1"]);
    assert.equal(drawnIds(host).includes("a0"), false);
  });

  test("drawn again before it is placed, it draws what the screen last needed, not the first items", async () => {
    const items = makeItems(1000);
    const { host, list, scroller } = await drawList([{ items }], () => 50, { estimate: 50, name: "drawn-again" });
    scroller.scrollTop = HEADING_PX + 10_000;
    list.update();
    const onScreen = drawnIds(host);
    // A redraw after one item went: the new list is drawn before it is put in the page.
    const redrawnOn = (name) => {
      const body = el("div", "body");
      const section = el("section", "", el("h2", "", "GROUP 0"), body);
      windowList(el("div"), { sections: [{ body, items: items.slice(1) }], draw: (item) => renderItemCard(item, "inbox"), name }).stop();
      return drawnIds(section);
    };
    assert.deepEqual(redrawnOn("drawn-again"), onScreen.map((id) => `i${Number(id.slice(1)) + 1}`));
    assert.deepEqual(redrawnOn("never-drawn"), makeItems(51).slice(1).map((item) => item.id), "a new list draws its first items");
  });

  test("tells each drawn item its place among all of them", async () => {
    const { host, list, scroller } = await drawList([{ items: makeItems(40, "a") }, { items: makeItems(960, "b") }], () => 50, { estimate: 50 });
    scroller.scrollTop = 20_000;
    list.update();
    const told = [...host.querySelectorAll(".item-card")].map((card) => [card.dataset.id, card.getAttribute("aria-posinset"), card.getAttribute("aria-setsize")]);
    assert.ok(told.length > 0);
    for (const [id, place, size] of told) {
      assert.equal(size, "1000");
      assert.equal(Number(place), id.startsWith("a") ? Number(id.slice(1)) + 1 : 40 + Number(id.slice(1)) + 1, id);
    }
  });
});

describe("heights", () => {
  test("measured ones replace the estimate, and the card on screen keeps its place when they change", async () => {
    // Cards of two heights, estimated far too tall; later all twice as tall (a narrower window).
    let scale = 1;
    const heightOf = (id) => (Number(id.slice(1)) % 2 ? 120 : 40) * scale;
    const { host, list, scroller, contentHeight } = await drawList([{ items: makeItems(2000) }], heightOf, { estimate: 200 });
    scroller.scrollTop = 100_000;
    list.update();
    const cardOf = (id) => [...host.querySelectorAll(".item-card")].find((node) => node.dataset.id === id);
    const screenTop = (id) => fakeTop(host, cardOf(id), heightOf) - scroller.scrollTop;
    // The first card reaching onto the screen.
    const anchorId = drawnIds(host).find((id) => screenTop(id) + heightOf(id) > 0);
    const before = screenTop(anchorId);
    scale = 2;
    list.update();
    assert.ok(cardOf(anchorId), "the card is still drawn");
    assert.ok(Math.abs(screenTop(anchorId) - before) <= 1, `moved from ${before} to ${screenTop(anchorId)}`);
  });

  test("measured ones replace the estimate in the scroll height, down to the end", async () => {
    const heightOf = (id) => (Number(id.slice(1)) % 2 ? 120 : 40);
    const { host, list, scroller, contentHeight } = await drawList([{ items: makeItems(2000) }], heightOf, { estimate: 200 });
    for (const top of [50_000, 150_000, 250_000]) {
      scroller.scrollTop = Math.min(top, contentHeight() - SCREEN_PX);
      list.update();
    }
    // Down to the end, as far as the scroll bar goes.
    scroller.scrollTop = contentHeight() - SCREEN_PX;
    list.update();
    assert.equal(drawnIds(host).at(-1), "i1999");
    // 80 px a card on average, where the estimate said 200.
    assert.ok(Math.abs(contentHeight() - (HEADING_PX + 2000 * 80)) < 2000 * 80 * 0.05, `${contentHeight()} px`);
  });
});

// Where a card lies in the stand-in layout: its section's heading and the
// bodies before it, then what lies above it in its body.
function fakeTop(host, card, heightOf) {
  let at = 0;
  for (const body of host.querySelectorAll(".body")) {
    at += HEADING_PX;
    for (const node of body.children) {
      if (node === card) return at;
      at += node.classList.contains("walk-spacer") ? parseFloat(node.style.height) || 0 : heightOf(node.dataset.id);
    }
  }
  return NaN;
}

describe("the focus", () => {
  test("stays on the same card when it scrolls out of the drawn part and back", async () => {
    const { host, list, scroller } = await drawList([{ items: makeItems(1000) }], () => 50, { estimate: 50 });
    const card = host.querySelector(".item-card[data-id='i3']");
    card.focus();
    scroller.scrollTop = 30_000;
    list.update();
    assert.equal(document.activeElement, card);
    assert.ok(card.isConnected, "the focused card is kept");
    assert.ok(drawnIds(host).includes("i600"));
    scroller.scrollTop = 0;
    list.update();
    assert.equal(document.activeElement, card);
    assert.equal(host.querySelectorAll(".item-card[data-id='i3']").length, 1);
  });

  test("End draws the last card and moves there; Home comes back to the first", async () => {
    const { host } = await drawList([{ items: makeItems(1000) }], () => 50, { estimate: 50 });
    host.querySelector(".item-card").focus();
    press("End", document.activeElement);
    assert.equal(document.activeElement.dataset.id, "i999");
    press("Home", document.activeElement);
    assert.equal(document.activeElement.dataset.id, "i0");
  });
});
