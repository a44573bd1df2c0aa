// The Upcoming view. Not built yet: the frame shows its container empty.

/** Draws the view into `upcoming-content`. */
export async function renderUpcoming() {}
