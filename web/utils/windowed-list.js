// A list that draws only the items in and near the part of it on screen, so
// that what the page holds and lays out does not grow with the number of
// items. Every list of the main window is drawn through it.
//
// The list is made of sections (a view's groups; one section for a list
// without groups), each drawn whole with its own heading and frame, and
// each holding a body in which only some of its items are drawn. Between
// and around the drawn items, spacers stand in for the items not drawn, so
// that the scroll height is that of the whole list: items drawn once are
// measured (from one item's top to the next, so that margins and gaps
// count), the others estimated from those measured.
//
// When heights change (an estimate replaced by a measure, a narrower
// window), the item at the top of the screen (or the focused one) keeps its
// place on screen. The item holding the focus stays drawn wherever the list
// scrolls, so that the focus is never lost to a scroll; and the list is one
// list for the keys (list-walk.js), which draw an item before moving to it.

import { drawnChanged as walkDrawnChanged, markItem, walkList } from "./list-walk.js";

// How far beyond the screen items are drawn, in screen heights, above and below.
const OVERSCAN = 1;
// What is drawn while nothing is laid out yet (a list not yet placed, a
// hidden view): the first screenfuls at most; or, for a list drawn again,
// what it last drew for the screen, so that a redraw lays out no more than
// it keeps.
const UNLAID_COUNT = 50;
// A list this short is drawn whole: it costs little, and what is near it on
// the page (a drawer's card, a search's rows) is all there.
const WHOLE_COUNT = 100;
// The least height taken for a screen: a list that scrolls itself is laid
// out empty at first, and would otherwise draw a row or two at a time.
const MIN_SCREEN_PX = 400;

const SPACER_CLASS = "walk-spacer";

/**
 * The element that scrolls `node` up and down: its nearest ancestor that
 * may scroll and holds more than it shows. A box that scrolls only sideways
 * (a wide table's) also computes as scrolling up and down, but grows with
 * its content; where nothing holds more than it shows yet, the nearest that
 * may scroll.
 */
function scrollerOf(node) {
  let nearest = null;
  for (let at = node.parentElement; at; at = at.parentElement) {
    const { overflowY } = at.ownerDocument.defaultView.getComputedStyle(at);
    if (overflowY !== "auto" && overflowY !== "scroll") continue;
    if (at.scrollHeight > at.clientHeight + 1) return at;
    nearest ??= at;
  }
  return nearest ?? node.ownerDocument.scrollingElement ?? node.ownerDocument.documentElement;
}

/**
 * Where things lie, read from the page's layout. A test may hand in its own
 * for a page that lays nothing out.
 */
export const DOM_METRICS = {
  // The part of the scrolled content on screen, in the scroller's content coordinates.
  viewport(scroller) {
    return { top: scroller.scrollTop, height: scroller.clientHeight, width: scroller.clientWidth };
  },
  // Where `node` begins, in the same coordinates.
  top(node, scroller) {
    // A list that scrolls itself begins inside its own padding.
    if (node === scroller) return parseFloat(node.ownerDocument.defaultView.getComputedStyle(node).paddingTop) || 0;
    return node.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop;
  },
  // An item's own offset and height, without the transform of a hovered card.
  offset(node) {
    return node.offsetTop;
  },
  height(node) {
    return node.offsetHeight;
  },
  scrollHeight(scroller) {
    return scroller.scrollHeight;
  },
  scrollBy(scroller, delta) {
    scroller.scrollTop += delta;
  },
};

function spacer(doc, tag, columns) {
  const node = doc.createElement(tag);
  node.className = SPACER_CLASS;
  node.setAttribute("aria-hidden", "true");
  if (tag === "tr") {
    const cell = doc.createElement("td");
    cell.colSpan = columns;
    cell.style.cssText = "padding:0;border:0;height:inherit";
    node.append(cell);
  }
  return node;
}

/**
 * Draws a windowed list on `host`. `sections` are { body, items }: the
 * element inside each section that holds its items (placed in the section's
 * frame by the caller) and the section's items in order. `draw(item, index)`
 * answers a new element for an item (`index` counts across all sections);
 * `itemOf(element)` answers the element inside it that is the list's item
 * (the card in a wrapper; the element itself by default); `keyOf(item)`
 * what tells items apart (their id by default). `name`,
 * `labelledBy` and `table` are the list's for the keys (walkList), unless
 * `walk` is false (a list the keys of a field move through, which marks
 * its own rows);
 * `estimate` is the height assumed for an item not yet measured; rows of a
 * table are spaced by rows of `columns` cells. Answers the list's handle:
 * `update()` draws what the screen now needs, `reveal(index)` draws an item
 * and answers its element, `size` is the number of items.
 */
export function windowList(
  host,
  { sections, draw, itemOf = (node) => node, keyOf = (item) => item.id, name, labelledBy = null, table = false, walk = true, estimate = 72, columns = 1, metrics = DOM_METRICS, scroller = null },
) {
  const drawnChanged = walk ? walkDrawnChanged : () => {};
  // A list drawn again on the same element replaces the one drawn before.
  host.windowed?.stop();
  const parts = sections.map(({ body, items }, number) => ({ body, items, number, first: 0 }));
  let total = 0;
  for (const part of parts) {
    part.first = total;
    total += part.items.length;
  }
  const all = parts.flatMap((part) => part.items);
  const ids = all.map(keyOf);
  const spacerTag = table ? "tr" : "div";
  const win = host.ownerDocument.defaultView;
  // Measured strides by item id, and what the screen last needed, kept
  // across redraws of the same list name.
  const memory = listMemory(name);
  const { strides } = memory;
  // The elements drawn, by index.
  const drawn = new Map();
  let pinned = null;
  let focusedIndex = null;
  let scrollNode = scroller;
  let frame = null;
  let extraPerItem = 0;

  const stride = (index) => strides.get(ids[index]) ?? averageStride();
  // Asked for every item not yet measured, so worked out once per change of
  // the measurements rather than once per item.
  let average = null;
  function averageStride() {
    if (strides.size === 0) return estimate;
    if (average === null) {
      let sum = 0;
      for (const value of strides.values()) sum += value;
      average = sum / strides.size;
    }
    return average;
  }

  // The height of the items from `from` up to `to` (not included), from
  // sums of the strides kept until the measurements change: a spacer may
  // stand for most of a list of many thousands, and is sized on every pass.
  let sums = null;
  function heightOf(from, to) {
    if (sums === null) {
      sums = new Float64Array(total + 1);
      for (let index = 0; index < total; index += 1) sums[index + 1] = sums[index] + stride(index);
    }
    return sums[to] - sums[from];
  }

  function partOf(index) {
    let found = parts[0];
    for (const part of parts) if (part.first <= index) found = part;
    return found;
  }

  function element(index) {
    let node = drawn.get(index);
    if (!node) {
      node = draw(all[index], index);
      if (walk) markItem(host, itemOf(node), index);
      drawn.set(index, node);
    }
    return node;
  }

  // Which items the screen needs: those within the screen and the overscan
  // around it, found from where each section's body begins and the strides.
  function wanted() {
    const indices = new Set();
    const scrollerNode = (scrollNode ??= host.isConnected ? scrollerOf(host) : null);
    const view = scrollerNode && host.isConnected ? metrics.viewport(scrollerNode) : { top: 0, height: 0 };
    if (total <= WHOLE_COUNT) {
      for (let index = 0; index < total; index += 1) indices.add(index);
    } else if (view.height <= 0) {
      const from = Math.min(memory.screen?.from ?? 0, Math.max(0, total - 1));
      const count = Math.min(memory.screen?.count ?? UNLAID_COUNT, UNLAID_COUNT);
      for (let index = from; index < Math.min(total, from + count); index += 1) indices.add(index);
    } else {
      const height = Math.max(view.height, MIN_SCREEN_PX);
      const from = view.top - height * OVERSCAN;
      const to = view.top + height * (1 + OVERSCAN);
      for (const part of parts) {
        let at = metrics.top(part.body, scrollerNode);
        for (let local = 0; local < part.items.length; local += 1) {
          const index = part.first + local;
          const height = stride(index);
          if (at + height >= from && at <= to) indices.add(index);
          at += height;
          if (at > to) break;
        }
      }
      if (indices.size > 0) memory.screen = { from: Math.min(...indices), count: indices.size };
    }
    for (const extra of [pinned, focusedIndex]) if (extra !== null && extra < total) indices.add(extra);
    return indices;
  }

  // Lays one section's body out: runs of drawn items with spacers between.
  // Only the wanted indices are walked: a section may hold many thousands.
  function layBody(part, indices) {
    const children = [];
    const end = part.first + part.items.length;
    let next = part.first;
    // A spacer for the items from `next` up to `to`, not drawn. As tall as
    // what it stands for from the start: a list that shrank for a moment
    // would lose its scroll position.
    const skipTo = (to) => {
      if (to <= next) return;
      const node = spacer(host.ownerDocument, spacerTag, columns);
      node.dataset.skip = String(to - next);
      node.style.height = `${heightOf(next, to)}px`;
      children.push(node);
    };
    const runs = [];
    const mine = [...indices].filter((index) => index >= part.first && index < end).sort((a, b) => a - b);
    for (const index of mine) {
      skipTo(index);
      const node = element(index);
      if (runs.length === 0 || runs.at(-1).last !== index - 1) runs.push({ start: index, last: index, node });
      else runs.at(-1).last = index;
      children.push(node);
      next = index + 1;
    }
    skipTo(end);
    place(part.body, children);
    return runs;
  }

  // Heights of the spacers: the strides of what each skips, corrected by
  // where the drawn item after it really lands.
  function sizeSpacers(part) {
    let expected = 0;
    let local = 0;
    for (const node of part.body.children) {
      if (node.classList.contains(SPACER_CLASS)) {
        const skip = Number(node.dataset.skip);
        const height = heightOf(part.first + local, part.first + local + skip);
        node.style.height = `${Math.max(0, height)}px`;
        expected += height;
        local += skip;
        const next = node.nextElementSibling;
        if (next && metrics.height(next) > 0) {
          // Margins and gaps that a spacer does not have: the item after it
          // is where the items before it would have put it.
          const off = metrics.offset(next) - metrics.offset(part.body.firstElementChild) - expected;
          if (Math.abs(off) >= 1) node.style.height = `${Math.max(0, height - off)}px`;
        }
        continue;
      }
      expected += stride(part.first + local);
      local += 1;
    }
  }

  // Strides of the drawn items, from each item's top to the next's; the last
  // of a run takes its height and what lies between items elsewhere.
  function measure(runs) {
    let extraSum = 0;
    let extraCount = 0;
    for (const run of runs) {
      for (let index = run.start; index <= run.last; index += 1) {
        const node = drawn.get(index);
        const height = metrics.height(node);
        if (height <= 0) continue;
        if (index < run.last) {
          const value = metrics.offset(drawn.get(index + 1)) - metrics.offset(node);
          if (value > 0) {
            strides.set(ids[index], value);
            extraSum += value - height;
            extraCount += 1;
          }
        } else if (!strides.has(ids[index])) {
          strides.set(ids[index], height + extraPerItem);
        }
      }
    }
    average = null;
    sums = null;
    if (extraCount > 0) extraPerItem = extraSum / extraCount;
  }

  // The item the eye is on: the focused one when on screen, else the first
  // drawn one whose bottom is below the screen's top; with where it lies in
  // the list's content.
  function anchor({ focusedOnly = false } = {}) {
    if (!scrollNode || !host.isConnected) return null;
    const view = metrics.viewport(scrollNode);
    if (view.height <= 0) return null;
    const focused = focusedIndex !== null ? drawn.get(focusedIndex) : null;
    if (focused) {
      const top = metrics.top(focused, scrollNode);
      if (top + metrics.height(focused) > view.top && top < view.top + view.height) return { node: focused, top };
    }
    if (focusedOnly) return null;
    for (const index of [...drawn.keys()].sort((a, b) => a - b)) {
      const node = drawn.get(index);
      const top = metrics.top(node, scrollNode);
      if (top + metrics.height(node) > view.top) return { node, top };
    }
    return null;
  }

  // The anchor of the last update, still drawn: what moved it since (heights
  // measured, a narrower window) is made up for by scrolling as far, while
  // the user's own scrolling, which moves no content, is left alone.
  let lastAnchor = null;
  let lastWidth;

  function update() {
    frame = null;
    if (stopped || (!host.isConnected && scrollNode)) return;
    // Heights measured at another width say little of this one.
    const width = scrollNode && host.isConnected ? metrics.viewport(scrollNode).width : undefined;
    if (width !== undefined && lastWidth !== undefined && width !== lastWidth) {
      strides.clear();
      average = null;
      sums = null;
    }
    if (width !== undefined) lastWidth = width;
    // Where on screen the item the eye is on should stay. The last update's
    // anchor is held to where it lay in the content then, less what the user
    // scrolled since.
    const found = anchor({ focusedOnly: true }) ?? (lastAnchor && onScreen(lastAnchor.node) ? lastAnchor : anchor());
    const kept = found && { node: found.node, screen: found.top - metrics.viewport(scrollNode).top };
    const atEnd = scrollNode !== null && host.isConnected && isAtEnd();
    // A few passes at most: each measures what it drew, puts the item the
    // eye is on back in its place (a list scrolled to its end stays at its
    // end), and the next draws what that place now needs.
    for (let pass = 0; pass < 3; pass += 1) {
      const indices = wanted();
      for (const index of [...drawn.keys()]) if (!indices.has(index)) drawn.delete(index);
      const runs = parts.flatMap((part) => layBody(part, indices));
      measure(runs);
      for (const part of parts) sizeSpacers(part);
      if (atEnd) {
        const view = metrics.viewport(scrollNode);
        const end = metrics.scrollHeight(scrollNode) - view.height;
        if (Math.abs(end - view.top) >= 1) metrics.scrollBy(scrollNode, end - view.top);
      } else if (kept?.node.isConnected) {
        // Measured on screen: a list that shrank may have pulled its scroll
        // position back already.
        const moved = metrics.top(kept.node, scrollNode) - metrics.viewport(scrollNode).top - kept.screen;
        if (Math.abs(moved) >= 1) metrics.scrollBy(scrollNode, moved);
      }
      if (setsEqual(indices, wanted())) break;
    }
    lastAnchor = anchor();
    drawnChanged(host);
  }

  function onScreen(node) {
    if (!node.isConnected) return false;
    const view = metrics.viewport(scrollNode);
    const top = metrics.top(node, scrollNode);
    return top + metrics.height(node) > view.top && top < view.top + view.height;
  }

  function isAtEnd() {
    const view = metrics.viewport(scrollNode);
    return view.height > 0 && view.top > 0 && view.top + view.height >= metrics.scrollHeight(scrollNode) - 1;
  }

  function schedule() {
    if (frame !== null || stopped) return;
    frame = win.requestAnimationFrame(() => {
      frame = null;
      if (!host.isConnected) {
        stop();
        return;
      }
      update();
    });
  }

  function onFocusIn(event) {
    const node = event.target.closest?.("[data-walk-index]");
    focusedIndex = node && host.contains(node) ? Number(node.dataset.walkIndex) : null;
  }
  function onFocusOut(event) {
    if (!host.contains(event.relatedTarget)) focusedIndex = null;
  }
  host.addEventListener("focusin", onFocusIn);
  host.addEventListener("focusout", onFocusOut);

  let resizeWatch = null;
  let watched = null;
  function start() {
    if (watched || !host.isConnected) return;
    scrollNode ??= scrollerOf(host);
    watched = scrollNode;
    watched.addEventListener("scroll", schedule, { passive: true });
    if (typeof win.ResizeObserver === "function") {
      resizeWatch = new win.ResizeObserver(schedule);
      resizeWatch.observe(watched);
    }
  }
  let stopped = false;
  function stop() {
    stopped = true;
    if (frame !== null) win.cancelAnimationFrame(frame);
    frame = null;
    host.removeEventListener("focusin", onFocusIn);
    host.removeEventListener("focusout", onFocusOut);
    watched?.removeEventListener("scroll", schedule);
    resizeWatch?.disconnect();
    watched = null;
    resizeWatch = null;
  }

  const handle = {
    size: total,
    stop,
    /** The index of the item with `id`, or -1. */
    indexOf: (id) => ids.indexOf(id),
    update() {
      start();
      update();
    },
    /** Draws the item at `index` where it belongs and answers its element (the list's item). */
    reveal(index) {
      if (index < 0 || index >= total) return null;
      pinned = index;
      const node = element(index);
      const part = partOf(index);
      const indices = new Set([...drawn.keys()]);
      indices.add(index);
      layBody(part, indices);
      sizeSpacers(part);
      drawnChanged(host);
      schedule();
      return itemOf(node);
    },
    get drawnIndices() {
      return [...drawn.keys()].sort((a, b) => a - b);
    },
  };
  host.windowed = handle;

  if (walk) walkList(host, { name, ids, reveal: (index) => handle.reveal(index), table, labelledBy });
  // What the screen needs once the list is in place.
  for (const part of parts) layBody(part, wanted());
  queueMicrotask(() => {
    if (!host.isConnected || stopped) return;
    start();
    update();
  });
  return handle;
}

// Puts `children` in `parent` in their order. Nodes already there stay
// where they are, never taken out and put back, so that the focus and a
// hover stay with them.
function place(parent, children) {
  const keep = new Set(children);
  let at = parent.firstElementChild;
  for (const node of children) {
    while (at && !keep.has(at)) at = at.nextElementSibling;
    if (node === at) at = at.nextElementSibling;
    else parent.insertBefore(node, at);
  }
  // What goes leaves only once what replaces it is in: the list never
  // shrinks on the way, which would pull its scroll position back.
  for (const node of [...parent.children]) if (!keep.has(node)) node.remove();
}

function setsEqual(a, b) {
  return a.size === b.size && [...a].every((value) => b.has(value));
}

// Strides measured for a list stay known across its redraws, so that a
// refresh lays the list out as it was, and so does the part of it the
// screen needed ({ from, count }); only the lists shown lately are kept.
const MEMORY = new Map();
const MEMORY_LISTS = 16;

function listMemory(name) {
  let found = MEMORY.get(name);
  if (!found) {
    found = { strides: new Map(), screen: null };
    if (MEMORY.size >= MEMORY_LISTS) MEMORY.delete(MEMORY.keys().next().value);
  } else {
    MEMORY.delete(name);
  }
  MEMORY.set(name, found);
  return found;
}
