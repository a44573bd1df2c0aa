// The All Items view. Not built yet: the frame shows its container empty.

/** Draws the view into `all-content`. */
export async function renderAllItems() {}
