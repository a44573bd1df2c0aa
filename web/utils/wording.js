// Counted phrases. The page's texts are English: one thing, any other number
// of things (none included).

/** "1 item", "0 items", "3 items": the count with the word that fits it. */
export function counted(count, one, many) {
  return `${count} ${count === 1 ? one : many}`;
}
