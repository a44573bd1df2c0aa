// The Today view. Not built yet: the frame shows its container empty.

/** Draws the view into `today-content`. */
export async function renderToday() {}
